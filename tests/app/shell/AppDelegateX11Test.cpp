// The application delegate on the real X11 clipboard, with xclip as the other program:
// a clip copied back is offered with the private marker, pastes in another program and
// does not come back as a new clip. Run by tests/e2e/store_x11_test.sh.
#include "PlatformTestSupport.h"
#include "shell/AppDelegate.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "platform/fake/FakeGlobalHotKeys.h"
#include "TestEnvironment.h"
#include "settings/UserDefaults.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Workspace.h"

namespace {

class AppDelegateX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        VASTEL_REQUIRE_X11();
        TestEnvironment::resetFolders();
        pasteboard = std::make_unique<X11Pasteboard>();
        workspace = std::make_unique<X11Workspace>(QStringList{});
        delegate = std::make_unique<AppDelegate>(preferences, *pasteboard, *workspace, hotKeys,
                                                 QStringList{QStringLiteral("vastel")});
        delegate->applicationDidFinishLaunching();
    }

    void TearDown() override
    {
        if (delegate)
            delegate->applicationWillTerminate();
    }

    UserDefaults defaults;
    AppPreferences preferences{defaults};
    FakeGlobalHotKeys hotKeys;
    std::unique_ptr<X11Pasteboard> pasteboard;
    std::unique_ptr<X11Workspace> workspace;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

TEST_F(AppDelegateX11Test, AClipCopiedBackPastesElsewhereAndIsNotCapturedAgain)
{
    ClipboardStore &store = delegate->store();
    {
        XclipCopy copy(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("copied back later"));
        ASSERT_TRUE(waitUntil([&] { return store.items().size() == 1; }, 5000));
    }
    const ClipItem clip = store.items().first();
    // Something else on the clipboard first, so that the copy back is a real change.
    {
        XclipCopy copy(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("in between"));
        ASSERT_TRUE(waitUntil([&] { return store.items().size() == 2; }, 5000));
    }

    delegate->clipboard().copy(clip);
    const QStringList targets = offeredTargets();
    EXPECT_TRUE(targets.contains(QStringLiteral("app.vastel.internal"))) << targets.join(u' ').toStdString();
    EXPECT_FALSE(targets.contains(QStringLiteral("text/html")));
    EXPECT_EQ(pasted(QStringLiteral("UTF8_STRING")), QByteArrayLiteral("copied back later"));
    EXPECT_EQ(pasted(QStringLiteral("app.vastel.internal")), clip.id.toString(QUuid::WithoutBraces).toUpper().toUtf8());

    // Several polls later the history is as it was: the copy back is not a new clip.
    runEventLoopFor(3 * ClipboardWriter::pollInterval);
    ASSERT_EQ(store.items().size(), 2);
    EXPECT_EQ(store.items().last().id, clip.id);
}

TEST_F(AppDelegateX11Test, ConvertedMarkdownIsOfferedAsRichTextToOtherPrograms)
{
    ClipboardStore &store = delegate->store();
    XclipCopy copy(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("# Heading\n\n- one\n- two\n"));
    ASSERT_TRUE(waitUntil([&] { return store.items().size() == 1; }, 5000));
    delegate->convert();
    ASSERT_TRUE(waitUntil([&] { return offeredTargets().contains(QStringLiteral("text/rtf")); }, 10000));
    EXPECT_TRUE(offeredTargets().contains(QStringLiteral("application/rtf")));
    EXPECT_TRUE(pasted(QStringLiteral("text/rtf")).startsWith("{\\rtf1"));
    runEventLoopFor(3 * ClipboardWriter::pollInterval);
    EXPECT_EQ(store.items().size(), 1);
}
