// The interfaces are built as C function tables, so that only the methods in use need to exist.
#define CINTERFACE

#include "Wmi.h"

#include <oleauto.h>
#include <wbemidl.h>

#include <deque>

#include "Wildcard.h"

namespace standin {
namespace {

// The pattern of a device query, with the literal's escapes resolved; empty for any other text.
std::wstring LikePattern(std::wstring_view query) {
  const std::wstring_view head = L"SELECT * FROM Win32_PnPEntity WHERE DeviceID LIKE '";
  if (!Matches(std::wstring(head) + L"\1'", query, L'\1')) return {};
  std::wstring pattern;
  for (std::size_t i = head.size(); i + 1 < query.size(); ++i) {
    if (query[i] == L'\'' || (query[i] == L'\\' && query[++i] != L'\\')) return {};
    pattern += query[i];
  }
  return pattern;
}

}  // namespace

// A locator, a connection, a result or a device, according to its function table.
struct Wmi::Object {
  template <class Interface, class Table>
  static HRESULT Create(Wmi& wmi, const Table& table, Interface** result,
                        std::deque<std::wstring> names = {}) {
    ++wmi.liveObjects;
    *result = reinterpret_cast<Interface*>(new Object{&table, &wmi, false, std::move(names)});
    return S_OK;
  }

  static Object& Of(void* self) { return *static_cast<Object*>(self); }

  template <class Table, class Method>
  static Table MakeTable(Method Table::*slot, std::type_identity_t<Method> method) {
    Table table{};
    table.*slot = method;
    table.Release = [](auto* self) -> ULONG {
      --Of(self).wmi->liveObjects;
      delete &Of(self);
      return 0;
    };
    return table;
  }

  static HRESULT Get(IWbemClassObject* self, const wchar_t* name, LONG, VARIANT* value, CIMTYPE*,
                     LONG*) {
    Wmi& wmi = *Of(self).wmi;
    if (wmi.faults.Strikes("Get")) return HRESULT(WBEM_E_FAILED);
    if (_wcsicmp(name, L"Name") == 0) {
      value->vt = VT_BSTR;
      value->bstrVal = SysAllocString(Of(self).names.front().c_str());
    } else if (wmi.otherProperty) {
      wmi.otherProperty(*value);
    } else {
      return HRESULT(WBEM_E_NOT_FOUND);
    }
    ++wmi.liveValues;
    return S_OK;
  }

  static HRESULT Next(IEnumWbemClassObject* self, LONG, ULONG, IWbemClassObject** device,
                      ULONG* returned) {
    static const auto table = MakeTable(&IWbemClassObjectVtbl::Get, Get);
    Object& result = Of(self);
    *returned = 0;
    if (result.wmi->faults.Strikes("Next")) return HRESULT(WBEM_E_FAILED);
    if (result.names.empty()) return WBEM_S_FALSE;
    *returned = 1;
    Create(*result.wmi, table, device, {result.names.front()});
    result.names.pop_front();
    return S_OK;
  }

  static HRESULT ExecQuery(IWbemServices* self, BSTR language, BSTR query, LONG, IWbemContext*,
                           IEnumWbemClassObject** result) {
    static const auto table = MakeTable(&IEnumWbemClassObjectVtbl::Next, Next);
    Wmi& wmi = *Of(self).wmi;
    if (wmi.faults.Strikes("ExecQuery") || !Of(self).impersonates)
      return HRESULT(WBEM_E_ACCESS_DENIED);
    wmi.latestQuery.assign(query, SysStringLen(query));
    const std::wstring pattern = LikePattern(wmi.latestQuery);
    if (std::wstring_view(language) != L"WQL" || pattern.empty())
      return HRESULT(WBEM_E_INVALID_QUERY);

    std::deque<std::wstring> names;
    for (const Device& device : wmi.devices) {
      if (Matches(pattern, device.id, L'%', L'_')) names.push_back(device.name);
    }
    return Create(wmi, table, result, std::move(names));
  }

  static HRESULT ConnectServer(IWbemLocator* self, BSTR path, BSTR, BSTR, BSTR, LONG, BSTR,
                               IWbemContext*, IWbemServices** services) {
    static const auto table = MakeTable(&IWbemServicesVtbl::ExecQuery, ExecQuery);
    Wmi& wmi = *Of(self).wmi;
    if (wmi.faults.Strikes("ConnectServer") || _wcsicmp(path, LR"(root\cimv2)") != 0)
      return HRESULT(WBEM_E_INVALID_NAMESPACE);
    return Create(wmi, table, services);
  }

  static HRESULT CreateLocator(Wmi& wmi, void** locator) {
    static const auto table = MakeTable(&IWbemLocatorVtbl::ConnectServer, ConnectServer);
    APTTYPE apartment;
    APTTYPEQUALIFIER qualifier;
    *locator = nullptr;
    if (FAILED(CoGetApartmentType(&apartment, &qualifier))) return CO_E_NOTINITIALIZED;
    return wmi.faults.Strikes("CoCreateInstance") ? REGDB_E_CLASSNOTREG
                                                  : Create(wmi, table, locator);
  }

  const void* functions;
  Wmi* wmi;
  bool impersonates;               // of a connection: queries are denied without it
  std::deque<std::wstring> names;  // of a result's devices, or of the one device
};

Wmi::Wmi(HMODULE module, Faults& plannedFaults) : faults(plannedFaults) {
  redirects.Add(REDIRECT_IMPORT(module, CoInitializeEx, [this](auto real, auto... args) {
    const HRESULT result = faults.Strikes("CoInitializeEx") ? E_OUTOFMEMORY : real(args...);
    if (SUCCEEDED(result)) ++initializations;
    return result;
  }));
  redirects.Add(REDIRECT_IMPORT(module, CoUninitialize, [this](auto real) {
    --initializations;
    real();
  }));
  redirects.Add(REDIRECT_IMPORT(module, VariantClear, [this](auto real, VARIANT* value) {
    if (value->vt != VT_EMPTY) --liveValues;
    return real(value);
  }));
  redirects.Add(REDIRECT_IMPORT(
      module, CoCreateInstance,
      [this](auto, REFCLSID classId, auto, auto, REFIID interfaceId, void** object) {
        if (classId != CLSID_WbemLocator || interfaceId != IID_IWbemLocator) return E_NOINTERFACE;
        return Object::CreateLocator(*this, object);
      }));
  redirects.Add(REDIRECT_IMPORT(
      module, CoSetProxyBlanket,
      [this](auto, IUnknown* proxy, auto, auto, auto, auto, DWORD impersonation, auto...) {
        if (faults.Strikes("CoSetProxyBlanket") || !proxy) return E_INVALIDARG;
        Object::Of(proxy).impersonates = impersonation >= RPC_C_IMP_LEVEL_IMPERSONATE;
        return S_OK;
      }));
}

}  // namespace standin
