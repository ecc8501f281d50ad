#include "TrimWindowTestSupport.h"

#include "AppPaths.h"

void TrimWindowFixture::SetUp()
{
    UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(AppPaths::configFile()));
    TrimPlayerViewController::setEngineFactoryForTesting([this] {
        auto fake = std::make_unique<FakeEffectPlayer>();
        player = fake.get();
        return fake;
    });
}

void TrimWindowFixture::TearDown()
{
    TrimPlayerViewController::setEngineFactoryForTesting({});
    player = nullptr;
}
