// The code page 932 to Unicode table. Generated from Python's cp932 codec; regenerate with
//   python3 tools/make-cp932-table/make_cp932_table.py > corvidex/mail/charset/cp932_table.cpp
#pragma once

#include <cstdint>

constexpr int kCp932LeadCount = 0x1F + 0x1D;  // 0x81-0x9F and 0xE0-0xFC
constexpr int kCp932TrailFirst = 0x40;
constexpr int kCp932TrailLast = 0xFC;
constexpr int kCp932TrailCount = kCp932TrailLast - kCp932TrailFirst + 1;

extern const std::uint16_t kCp932SingleByte[256];
extern const std::uint16_t kCp932DoubleByte[kCp932LeadCount * kCp932TrailCount];
