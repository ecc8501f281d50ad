#include "TrimWindowTestSupport.h"

#include "AppPaths.h"

#include <QTest>

void TrimWindowFixture::SetUp()
{
    UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(AppPaths::configFile()));
    TrimWindowController::setPlayerFactoryForTesting([this] {
        auto fake = std::make_unique<FakeEffectPlayer>();
        player = fake.get();
        return fake;
    });
}

void TrimWindowFixture::TearDown()
{
    TrimWindowController::setPlayerFactoryForTesting({});
    player = nullptr;
}

void TrimWindowFixture::startPreview(TrimWindowController &window)
{
    player->emitStartPlay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.playerViewCtrl()->isLoadingMedia(); }, 5000));
}
