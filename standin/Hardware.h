// The made-up hardware that the stand-in driver and the stand-in machine agree on.
#pragma once

namespace standin {

inline constexpr unsigned long long kConfigWindowBase = 0x40'E000'0000;  // of PCI segment 0

inline constexpr unsigned kNpuAddress = 0x0B00;
inline constexpr unsigned kNpuVendorId = 0x1F2A;
inline constexpr unsigned kNpuDeviceId = 0x0A5C;
inline constexpr unsigned kNpuSubsystemVendorId = 0x1E4D;
inline constexpr unsigned kNpuSubsystemId = 0x0003;
inline constexpr wchar_t kNpuPnpId[] =
    LR"(PCI\VEN_1F2A&DEV_0A5C&SUBSYS_00031E4D&REV_04\3&1A2B3C4D&0&58)";
inline constexpr wchar_t kNpuName[] = L"Olvex(R) NPU";

}  // namespace standin
