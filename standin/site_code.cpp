#include "standin/site_code.h"

#include <cstddef>
#include <utility>

namespace ravelin::standin {
namespace {

// Byte by byte: GCC 12 at -O3 warns falsely about vector range inserts here.
void Append(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) out.push_back(b);
}

void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The site sits after `prologue`; the block starts that many bytes earlier.
CodeBlock Place(uint32_t site, std::vector<uint8_t> prologue, const uint8_t* own, size_t ownSize,
                std::initializer_list<uint8_t> epilogue) {
  CodeBlock block;
  block.address = site - static_cast<uint32_t>(prologue.size());
  block.entry = block.address;
  block.bytes = std::move(prologue);
  for (size_t i = 0; i < ownSize; ++i) block.bytes.push_back(own[i]);
  Append(block.bytes, epilogue);
  return block;
}

}  // namespace

SiteRoutines MakeSiteRoutines(const EditionSites& sites) {
  SiteRoutines routines;

  std::vector<uint8_t> check;
  Append(check, {0x55});                                // push ebp
  Append(check, {0x89, 0xE5});                          // mov ebp, esp
  Append(check, {0x81, 0xEC, 0x80, 0x00, 0x00, 0x00});  // sub esp, 0x80 (the frame ebp-0x80 names)
  Append(check, {0xB8});                                // mov eax, table + 0x44
  AppendLe32(check, kMonsterTable + 0x44);
  Append(check, {0x8B, 0x4D, 0x08});  // mov ecx, [ebp+8] (the index)
  Append(check, {0x31, 0xD2});        // xor edx, edx
  // site: cmp [eax+ecx*4-0x44], edx; lea ecx, [ebp-0x80]; site + 7 reads the flags.
  routines.killAll =
      Place(sites.killAll, std::move(check), kKillAllOwnBytes, sizeof kKillAllOwnBytes,
            {0x0F, 0x94, 0xC0,  // sete al
             0x0F, 0xB6, 0xC0,  // movzx eax, al
             0xC9,              // leave
             0xC3});            // ret

  // site: mov [0x5722B4], edx; site + 6: ret
  routines.experience = Place(sites.experience, {0x8B, 0x54, 0x24, 0x04},  // mov edx, [esp+4]
                              kExperienceOwnBytes, sizeof kExperienceOwnBytes, {0xC3});

  // site: mov [0x5722A8], ebx; site + 6: pop ebx; ret
  routines.money = Place(sites.money,
                         {0x53,                     // push ebx
                          0x8B, 0x5C, 0x24, 0x08},  // mov ebx, [esp+8]
                         kMoneyOwnBytes, sizeof kMoneyOwnBytes, {0x5B, 0xC3});
  return routines;
}

}  // namespace ravelin::standin
