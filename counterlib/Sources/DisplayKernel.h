// The display kernel's adapter calls, which gdi32.dll exports and MinGW-w64 has no header for.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

using D3DKMT_HANDLE = std::uint32_t;

struct D3DKMT_ADAPTERINFO {
  D3DKMT_HANDLE hAdapter;
  LUID AdapterLuid;
  ULONG NumOfSources;
  BOOL bPrecisePresentRegionsPreferred;
};
static_assert(sizeof(D3DKMT_ADAPTERINFO) == 20 && offsetof(D3DKMT_ADAPTERINFO, AdapterLuid) == 4);

inline constexpr std::uint64_t IncludeComputeOnly = 1;

struct D3DKMT_ENUMADAPTERS3 {
  std::uint64_t Filter;
  ULONG NumAdapters;
  D3DKMT_ADAPTERINFO* pAdapters;
};
static_assert(sizeof(D3DKMT_ENUMADAPTERS3) == 24 &&
              offsetof(D3DKMT_ENUMADAPTERS3, NumAdapters) == 8 &&
              offsetof(D3DKMT_ENUMADAPTERS3, pAdapters) == 16);

inline constexpr std::uint32_t KMTQAITYPE_DRIVER_DESCRIPTION = 65;

struct D3DKMT_DRIVER_DESCRIPTION {
  WCHAR DriverDescription[4096];
};
static_assert(sizeof(D3DKMT_DRIVER_DESCRIPTION) == 8192);

struct D3DKMT_QUERYADAPTERINFO {
  D3DKMT_HANDLE hAdapter;
  std::uint32_t Type;
  void* pPrivateDriverData;
  UINT PrivateDriverDataSize;
};
static_assert(sizeof(D3DKMT_QUERYADAPTERINFO) == 24 &&
              offsetof(D3DKMT_QUERYADAPTERINFO, Type) == 4 &&
              offsetof(D3DKMT_QUERYADAPTERINFO, pPrivateDriverData) == 8 &&
              offsetof(D3DKMT_QUERYADAPTERINFO, PrivateDriverDataSize) == 16);

struct D3DKMT_CLOSEADAPTER {
  D3DKMT_HANDLE hAdapter;
};
static_assert(sizeof(D3DKMT_CLOSEADAPTER) == 4);

// All three give 0 for success. Older systems lack the enumeration, so it is looked up at run time.
using D3DKMTEnumAdapters3Fn = LONG(WINAPI*)(D3DKMT_ENUMADAPTERS3*);
extern "C" LONG WINAPI D3DKMTQueryAdapterInfo(const D3DKMT_QUERYADAPTERINFO*);
extern "C" LONG WINAPI D3DKMTCloseAdapter(const D3DKMT_CLOSEADAPTER*);
