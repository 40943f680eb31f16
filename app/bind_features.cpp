#include "app/bind_features.h"

#include "gamelink/globals.h"

namespace ravelin {

void BindFeatures(const FeatureContext& context) {
  // One line per feature as it lands.
  (void)context;
}

void StartGameLink(const FeatureContext& context) {
  // RunFlag first: the monitor must never see it at 0.
  RunFlag.store(1);
  (void)context;
}

}  // namespace ravelin
