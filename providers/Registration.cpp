// The manifest, the factory table and the export that hands both to a host.
#include "GfxPerfCounters.h"
#include "NPUPerfCounter.h"
#include "ProviderApi.h"
#include "ProviderBase.h"
#include "SystemPerfCounter.h"

namespace {

// Hosts get this text byte for byte, tabs included. The unique ids never change.
const std::string ProviderManifest = R"(
{
	"schema_type": "provider_manifest",
	"schema_revision": 5,
	"body": {
		"Olvex.Yzo.SysPerf": {
			"unique_id": "013E4965-B525-4BB7-B99B-8F68844B8407",
			"version": "0.1",
			"author": "Olvex Corp",
			"description": "Provider exercised by Dorvane.  Also used for unit tests.",
			"attach": [
				{
					"location": "Platform.System.Performance",
					"name": "Stats"
				}
			]
		},
		"Olvex.Yzo.IGfxPerf": {
			"unique_id": "EB9B52C6-8B33-42FC-A083-C59DEC0C5784",
			"version": "0.1",
			"author": "Olvex Corp",
			"description": "Provider exercised by Dorvane.  Also used for unit tests.",
			"attach": [
				{
					"location": "Platform.Graphics.IGfx.Performance",
					"name": "Stats"
				}
			]
		},
		"Olvex.Yzo.DGfxPerf": {
			"unique_id": "1AA43461-289E-4AF2-BCC1-7695B38DCFBE",
			"version": "0.1",
			"author": "Olvex Corp",
			"description": "Provider exercised by Dorvane.  Also used for unit tests.",
			"attach": [
				{
					"location": "Platform.Graphics.DGfx.Performance",
					"name": "Stats"
				}
			]
		},
		"Olvex.Yzo.NPUPerf": {
			"unique_id": "44464D17-483E-4E39-900C-DA035301D705",
			"version": "0.1",
			"author": "Olvex Corp",
			"description": "Provider exercised by Dorvane.  Also used for unit tests.",
			"attach": [
				{
					"location": "Platform.NPU.Performance",
					"name": "Stats"
				}
			]
		}
	}
}
)";

template <class Provider>
Yzo::IProvider* CreateProvider(Yzo::IFramework* framework, const std::string& config) {
  return new Yzo::ProviderBase(std::make_unique<Provider>(framework, config));
}

constexpr auto CreateSysPerfProvider = CreateProvider<Yzo::SystemPerfCounter>;
constexpr auto CreateDGfxPerfProvider = CreateProvider<Yzo::DGfxPerfCounter>;
constexpr auto CreateIGfxPerfProvider = CreateProvider<Yzo::iGfxPerfCounter>;
constexpr auto CreateNPUPerfProvider = CreateProvider<Yzo::NPUPerfCounter>;

const Yzo::ProviderFactoryTable ProviderFactoryTable = {
    {"Olvex.Yzo.SysPerf", CreateSysPerfProvider},
    {"Olvex.Yzo.DGfxPerf", CreateDGfxPerfProvider},
    {"Olvex.Yzo.IGfxPerf", CreateIGfxPerfProvider},
    {"Olvex.Yzo.NPUPerf", CreateNPUPerfProvider},
};

}  // namespace

IProviderApi* ProviderApiCreate() {
  return new Yzo::ProviderApi(ProviderManifest, &ProviderFactoryTable);
}
