#include "WmiQuery.h"

#include <oleauto.h>

#include <algorithm>
#include <cstring>
#include <span>

namespace {

using Bstr = UniqueHandle<BSTR, SysFreeString>;

Bstr MakeBstr(const char* text) {
  if (!text) return {};
  std::wstring wide(std::strlen(text), L'\0');
  const int size = static_cast<int>(wide.size());
  wide.resize(MultiByteToWideChar(CP_ACP, 0, text, size, wide.data(), size));
  Bstr result(SysAllocString(wide.c_str()));
  if (!result) throw std::bad_alloc();
  return result;
}

// Without memory the text stays as it was.
void Append(OsPtr<char>& text, const char* piece) {
  const std::size_t length = std::strlen(text.get());
  if (os_resize(text, length + std::strlen(piece) + 1)) std::strcpy(text.get() + length, piece);
}

template <class Element, class ToText>
char* JoinElements(SAFEARRAY* array, ToText toText) {
  LONG lower = 0, upper = 0;
  void* data = nullptr;
  if (FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(array, 1, &upper)) || upper < lower ||
      FAILED(SafeArrayAccessData(array, &data))) {
    return nullptr;
  }
  OsPtr<char> joined;
  for (const Element element : std::span(static_cast<Element*>(data), upper - lower + 1)) {
    OsPtr<char> text(toText(element));
    if (!joined) {
      joined = std::move(text);
    } else if (text) {
      Append(joined, "; ");
      Append(joined, text.get());
    }
  }
  SafeArrayUnaccessData(array);
  return joined.release();
}

char* VariantText(const VARIANT& value) {
  switch (value.vt) {
    case VT_I2:
      return WmiQuery::FormatIntText(value.iVal);
    case VT_I4:
      return WmiQuery::FormatIntText(value.lVal);
    case VT_UI1:
      return WmiQuery::FormatIntText(value.bVal);
    case VT_BSTR:
      return WmiQuery::BstrToMultiByte(value.bstrVal);
    case VT_BOOL:
      return os_copy_text(value.boolVal & 0xFF ? "TRUE" : "FALSE").release();
    case VT_ARRAY | VT_I4:
      return JoinElements<LONG>(value.parray, WmiQuery::FormatIntText);
    case VT_ARRAY | VT_BSTR:
      return JoinElements<BSTR>(value.parray, WmiQuery::BstrToMultiByte);
    default:
      return nullptr;
  }
}

}  // namespace

void WmiQuery::Clear() {
  currentObject.reset();
  enumerator.reset();
  services.reset();
  locator.reset();
  if (std::exchange(comInitialized, false)) CoUninitialize();
}

ReturnStatus_t WmiQuery::ExecuteWmiQuery(const char* wmiNamespace, const char* query) {
  Clear();
  if (!query) return RET_INVALID_PARAM;

  // This fails on a host thread that has entered another model, in which the lookup then runs.
  comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                   reinterpret_cast<void**>(locator.put()));
  if (!locator) return RET_FAILURE;

  locator.get()->ConnectServer(MakeBstr(wmiNamespace).get(), nullptr, nullptr, nullptr, 0, nullptr,
                               nullptr, services.put());
  if (!services) return RET_FAILURE;
  CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                    RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);

  services.get()->ExecQuery(MakeBstr("WQL").get(), MakeBstr(query).get(),
                            WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                            enumerator.put());
  return RET_SUCCESS;
}

ReturnStatus_t WmiQuery::NextWmiObject() {
  if (!enumerator) return RET_SUCCESS;
  ULONG returned = 0;
  return enumerator.get()->Next(static_cast<LONG>(WBEM_INFINITE), 1, currentObject.put(),
                                &returned) == WBEM_S_NO_ERROR
             ? RET_SUCCESS
             : RET_FAILURE;
}

char* WmiQuery::GetWmiPropertyText(const char* propertyName, std::uint32_t* status) {
  const auto fail = [&](ReturnStatus_t failure) {
    *status = failure;
    return nullptr;
  };
  if (!propertyName || !currentObject) return fail(RET_INVALID_PARAM);

  // The runtime's conversions would follow the host's locale; these are those of the "C" locale.
  const std::size_t length = std::strlen(propertyName);
  const auto wideName = os_new<wchar_t>(length * sizeof(wchar_t));
  if (!wideName) return fail(RET_NO_MEMORY);
  std::copy_n(reinterpret_cast<const unsigned char*>(propertyName), length, wideName.get());

  VARIANT value{};
  if (FAILED(currentObject.get()->Get(wideName.get(), 0, &value, nullptr, nullptr)))
    return fail(RET_FAILURE);
  char* text = VariantText(value);
  VariantClear(&value);
  *status = RET_SUCCESS;
  return text;
}

char* WmiQuery::FormatIntText(std::int32_t value) {
  constexpr std::uint32_t kSize = 25;
  auto* text = static_cast<char*>(os_malloc_zeroed(kSize));
  if (text) os_snprintf(text, kSize, "%d", value);
  return text;
}

char* WmiQuery::BstrToMultiByte(const wchar_t* text) {
  if (!text) return nullptr;
  const std::wstring_view wide = text;
  auto narrow = os_new<char>(wide.size());
  if (narrow && std::ranges::all_of(wide, [](wchar_t unit) { return unit <= 0xFF; })) {
    std::ranges::transform(wide, narrow.get(),
                           [](wchar_t unit) { return static_cast<char>(unit); });
  }
  return narrow.release();
}
