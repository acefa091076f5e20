// The exports of a loaded object, read from its dynamic symbol table.
#include "kernel32/module_exports.h"

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstdint>

#include <platform/dllmain.h>

namespace plat {
namespace {

struct DynamicTables {
  const ElfW(Sym)* symbols = nullptr;
  const char* strings = nullptr;
  const ElfW(Word)* hash = nullptr;
  const uint32_t* gnuHash = nullptr;
  const ElfW(Half)* versions = nullptr;
};

DynamicTables tablesOf(const link_map* map) {
  DynamicTables tables;
  if (map->l_ld == nullptr) return tables;
  // The loader relocates these addresses in place, except in an object it
  // did not load itself.
  auto at = [base = map->l_addr](ElfW(Addr) address) {
    return reinterpret_cast<const void*>(address != 0 && address < base ? address + base : address);
  };
  for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
    switch (d->d_tag) {
      case DT_SYMTAB: tables.symbols = static_cast<const ElfW(Sym)*>(at(d->d_un.d_ptr)); break;
      case DT_STRTAB: tables.strings = static_cast<const char*>(at(d->d_un.d_ptr)); break;
      case DT_HASH: tables.hash = static_cast<const ElfW(Word)*>(at(d->d_un.d_ptr)); break;
      case DT_GNU_HASH: tables.gnuHash = static_cast<const uint32_t*>(at(d->d_un.d_ptr)); break;
      case DT_VERSYM: tables.versions = static_cast<const ElfW(Half)*>(at(d->d_un.d_ptr)); break;
      default: break;
    }
  }
  return tables;
}

// The symbol table's length, which only its hash tables tell: the classic
// one holds it, the GNU one ends its last used chain there.
size_t symbolCount(const DynamicTables& tables) {
  if (tables.hash != nullptr) return tables.hash[1];
  if (tables.gnuHash == nullptr) return 0;
  const uint32_t buckets = tables.gnuHash[0];
  const uint32_t first = tables.gnuHash[1];
  const uint32_t bloomWords = tables.gnuHash[2];
  const uint32_t* bucket = tables.gnuHash + 4 + bloomWords * (sizeof(ElfW(Addr)) / sizeof(uint32_t));
  const uint32_t* chain = bucket + buckets;
  uint32_t last = 0;
  for (uint32_t i = 0; i < buckets; ++i) last = std::max(last, bucket[i]);
  if (last < first) return first;
  while ((chain[last - first] & 1u) == 0) ++last;
  return last + 1;
}

// Defined here and visible to others, at an address: what the dynamic
// loader would hand out for the name.
bool isOwnExport(const ElfW(Sym)& symbol, ElfW(Half) version) {
  if (symbol.st_shndx == SHN_UNDEF || symbol.st_shndx == SHN_ABS || symbol.st_name == 0) return false;
  if ((version & 0x8000u) != 0) return false;  // an older version of the name, hidden from lookups
  const unsigned type = ELF32_ST_TYPE(symbol.st_info);
  const unsigned binding = ELF32_ST_BIND(symbol.st_info);
  const unsigned visibility = ELF32_ST_VISIBILITY(symbol.st_other);
  return (type == STT_FUNC || type == STT_OBJECT || type == STT_NOTYPE || type == STT_COMMON) &&
         (binding == STB_GLOBAL || binding == STB_WEAK || binding == STB_GNU_UNIQUE) &&
         (visibility == STV_DEFAULT || visibility == STV_PROTECTED);
}

}  // namespace

void* ModuleExports::named(const char* name) const {
  auto it = byName.find(name);
  return it != byName.end() ? it->second : nullptr;
}

void* ModuleExports::ofOrdinal(WORD ordinal) const {
  auto it = nameOfOrdinal.find(ordinal);
  return it != nameOfOrdinal.end() ? named(it->second.c_str()) : nullptr;
}

std::shared_ptr<const ModuleExports> ReadModuleExports(const void* object) {
  auto exports = std::make_shared<ModuleExports>();
  if (object == nullptr) return exports;
  const auto* map = static_cast<const link_map*>(object);
  const DynamicTables tables = tablesOf(map);
  if (tables.symbols == nullptr || tables.strings == nullptr) return exports;
  const size_t count = symbolCount(tables);
  for (size_t i = 0; i < count; ++i) {
    const ElfW(Sym)& symbol = tables.symbols[i];
    if (!isOwnExport(symbol, tables.versions != nullptr ? tables.versions[i] : 0)) continue;
    exports->byName.emplace(tables.strings + symbol.st_name, reinterpret_cast<void*>(map->l_addr + symbol.st_value));
  }
  if (const auto* table = static_cast<const PlatOrdinalTable*>(exports->named(PLAT_ORDINAL_TABLE_SYMBOL));
      table != nullptr && table->entries != nullptr) {
    // The first row of an ordinal counts, as a lookup in order found it.
    for (size_t i = 0; i < table->count; ++i) {
      if (table->entries[i].name != nullptr) exports->nameOfOrdinal.emplace(table->entries[i].ordinal, table->entries[i].name);
    }
  }
  return exports;
}

}  // namespace plat
