// The About and System Information windows and the link control, driven as real widgets under the
// offscreen platform.
#include "ui/about_dlg.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <filesystem>

#include "ui/draw_logo.h"
#include "ui/hyper_link.h"
#include "ui/sys_info_dlg.h"

namespace {

// Receives the URLs that QDesktopServices hands to the handler of a scheme.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    // Kept in order of arrival with repeats, so a test can compare the whole list and catch a
    // missing, extra or misplaced open.
    QList<QUrl> urls;
  public slots:
    // setUrlHandler finds this by the string "open", so it has to stay a slot of that name taking
    // one QUrl. A rename would still compile and the links would then not arrive here.
    void open(const QUrl& url) { urls.push_back(url); }
};

// Looks a descendant up by type and object name together. A miss is reported with the name but
// does not stop the test, and null goes back to the caller, so the names used below have to match
// the ones the windows give their controls.
template <typename T>
T* Child(QWidget& w, const char* name) {
    T* child = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The logo's pixels in a picture of the window: where the logo is not white its pixel shows,
// where it is white the window's face shows.
void ExpectLogoAt(QWidget& window, int x, int y) {
    // Logo and window picture are both brought to RGB32, so that pixel() gives comparable values
    // whatever format they started in.
    const QImage logo = QImage(kLogoBitmap).convertToFormat(QImage::Format_RGB32);
    // A null logo has no width or height: the loops would not run and zero mismatches would pass.
    // The ASSERT leaves only this helper; the calling test goes on.
    ASSERT_FALSE(logo.isNull());
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The alpha byte is forced to 0xFF here and on the pixels below, so that only red, green and
    // blue decide the comparison.
    const QRgb face = window.palette().color(QPalette::Window).rgb() | 0xFF000000u;
    int mismatches = 0;
    for (int by = 0; by < logo.height(); ++by)
        for (int bx = 0; bx < logo.width(); ++bx) {
            const QRgb b = logo.pixel(bx, by) | 0xFF000000u;
            // Only exact white lets the face through. With a face of 0xFFD4D0C8, a logo pixel
            // 0xFFFFFFFF expects 0xFFD4D0C8 in the window, while 0xFFFEFEFE expects itself.
            const QRgb want = b == 0xFFFFFFFFu ? face : b;
            // The picture is indexed with widget coordinates, which fits only while one widget
            // unit is one image pixel. Mismatches are counted so that a shifted logo gives one
            // message and not one for every pixel.
            if ((shot.pixel(x + bx, y + by) | 0xFF000000u) != want) ++mismatches;
        }
    EXPECT_EQ(mismatches, 0) << "logo at " << x << "," << y;
}

// Looks only at widgets that have an object name and are of one of the four types below. A control
// without an object name is passed over silently, so a new one must be named to be covered.
void ExpectAccessibleNames(QWidget& window) {
    int controls = 0;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->objectName().isEmpty() &&
            (qobject_cast<QPushButton*>(w) || qobject_cast<QLabel*>(w) ||
             qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))) {
            ++controls;
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
    // Keeps the check from passing on nothing: had the object names been dropped, the loop above
    // would have tested no control at all.
    EXPECT_GE(controls, 4);
}

TEST(AboutDlg, ShowsTheProductTheMakerAndTheLogo) {
    CZelTenAboutDlg dlg(nullptr, std::filesystem::temp_directory_path());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("About ZelTennis 2.49.3"));
    // Four line breaks make five lines: an empty one, the name, the version and two empty ones.
    // The empty lines are part of the expected text.
    EXPECT_EQ(Child<QTextEdit>(dlg, "editProduct")->toPlainText(),
              QStringLiteral("\nZelTennis\nVersion: 2.49.3\n\n"));
    // Three line breaks mean four address lines. Their wording is left open, as are the fax and
    // phone numbers after the plus sign.
    EXPECT_EQ(Child<QTextEdit>(dlg, "editAddress")->toPlainText().count('\n'), 3);
    EXPECT_TRUE(Child<QLabel>(dlg, "staticFax")->text().startsWith("Fax: +"));
    EXPECT_TRUE(Child<QLabel>(dlg, "staticPhone")->text().startsWith("Phone: +"));
    auto* web = Child<CZelTenHyperLink>(dlg, "linkWeb");
    EXPECT_EQ(web->text(), QStringLiteral("www.zeltennis.example"));
    // The shown text leaves out the scheme and the closing slash; the tool tip gives the full
    // target. The mail link below likewise shows the bare address while its target carries
    // "mailto:".
    EXPECT_EQ(web->toolTip(), QStringLiteral("https://www.zeltennis.example/"));
    auto* mail = Child<CZelTenHyperLink>(dlg, "linkEmail");
    EXPECT_EQ(mail->text(), QStringLiteral("support@zeltennis.example"));
    EXPECT_EQ(mail->TargetUrl(), QUrl("mailto:support@zeltennis.example"));
    EXPECT_TRUE(mail->font().underline());
    EXPECT_TRUE(Child<QPushButton>(dlg, "btnDone")->isDefault());
    ExpectAccessibleNames(dlg);
    ExpectLogoAt(dlg, 55, 20);
}

TEST(AboutDlg, TextsSetBeforeItOpensAreShownWithTheirPrefixFlags) {
    CZelTenAboutDlg dlg(nullptr, std::filesystem::temp_directory_path());
    // The members are changed after construction and before show(), and still have to appear, so
    // the window must not settle its texts for good in the constructor.
    dlg.m_strProductTitle = "Court Centre 1.0";
    dlg.m_arrProductLines = {"a", "b", "c", "d", "Caf\xE9"};  // Latin-1 as the program keeps it
    dlg.m_arrAddressLines = {"1", "2", "3", "4"};
    // Both flags go against what the window shows by default: the test above sees the web link
    // without a prefix and the phone with one. Each flag is thus seen to make a difference.
    dlg.m_bWebSitePrefix = true;
    dlg.m_bPhonePrefix = false;
    dlg.m_strPhone = "555 0100";
    // No wait for exposure here: the checks read texts from the widgets and no pixels.
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("About Court Centre 1.0"));
    // The single byte 0xE9 has to arrive as U+00E9, which is C3 A9 in UTF-8. Read as UTF-8, the
    // lone byte would be malformed and come out as a replacement character.
    EXPECT_EQ(Child<QTextEdit>(dlg, "editProduct")->toPlainText(),
              QString::fromUtf8("a\nb\nc\nd\nCaf\xC3\xA9"));
    EXPECT_EQ(Child<QTextEdit>(dlg, "editAddress")->toPlainText(), QStringLiteral("1\n2\n3\n4"));
    EXPECT_EQ(Child<QLabel>(dlg, "staticPhone")->text(), QStringLiteral("555 0100"));
    EXPECT_EQ(Child<CZelTenHyperLink>(dlg, "linkWeb")->text(),
              QStringLiteral("Web Site: www.zeltennis.example"));
}

TEST(AboutDlg, SystemButtonRunsSystemInformationWithTheWindowsColours) {
    CZelTenAboutDlg dlg(nullptr, std::filesystem::temp_directory_path());
    dlg.show();
    bool seen = false;
    QColor face;
    QString memory;
    // The System Information window runs modally: look at it from inside its own loop.
    QTimer poll;
    // The mouse click further down does not return before the modal window has closed. The timer
    // therefore copies what the test needs into locals, and the checks run on those copies
    // afterwards.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* info = qobject_cast<CZelTenSysInfoDlg*>(QApplication::activeModalWidget());
        // A tick that comes before the window is up does nothing; the next one, 10 ms later, looks
        // again.
        if (!info || !info->isVisible()) return;
        seen = true;
        face = info->m_crFace;
        memory = info->findChild<QPlainTextEdit*>("editMemory")->toPlainText();
        // Ends the modal loop so that the mouse click can return; otherwise the test would hang
        // until the 20-second bound.
        info->findChild<QPushButton*>("btnDone")->click();
    });
    poll.start(10);
    QTimer::singleShot(20000, [&] {  // a bound, should the window never appear
        if (auto* w = QApplication::activeModalWidget(); w && w != &dlg) w->close();
    });
    QTest::mouseClick(Child<QPushButton>(dlg, "btnSystem"), Qt::LeftButton);
    poll.stop();
    // Tells a window that never appeared from one with wrong contents, since face and memory keep
    // their initial values in the first case.
    EXPECT_TRUE(seen);
    EXPECT_EQ(face, dlg.m_crFace);
    EXPECT_TRUE(memory.startsWith(QStringLiteral("\tRAM Status:\n\nTotal Physical RAM: \t")))
        << memory.toStdString();
}

// From the keyboard: Tab from Done to System, Enter opens System Information; Enter on Done
// closes the About window.
TEST(AboutDlg, EnterOnTheFocusedSystemButtonOpensSystemInformation) {
    CZelTenAboutDlg dlg(nullptr, std::filesystem::temp_directory_path());
    dlg.show();
    dlg.activateWindow();
    // focusWidget() reports the focus of the active window, so the focus checks below mean nothing
    // until this window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    ASSERT_EQ(QApplication::focusWidget(), Child<QPushButton>(dlg, "btnDone"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Child<QPushButton>(dlg, "btnSystem"));
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* info = qobject_cast<CZelTenSysInfoDlg*>(QApplication::activeModalWidget());
        if (!info || !info->isVisible()) return;
        seen = true;
        info->accept();
    });
    poll.start(10);
    QTimer::singleShot(20000, [&] {  // a bound, should the window never appear
        if (auto* w = QApplication::activeModalWidget(); w && w != &dlg) w->close();
    });
    // Return must act on the focused button and not on Done, the default one. Done would close the
    // About window, and the visibility check below would fail.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    poll.stop();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(dlg.isVisible());

    // The modal window had taken the activation, so it is won back before the next key. The focus
    // is then set on Done explicitly and does not depend on where the modal window left it.
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    Child<QPushButton>(dlg, "btnDone")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(SysInfoDlg, ShowsTheFactsOfItsSourcesAndTheLogo) {
    // The system facts are read from fixture files, so that the expected texts do not depend on
    // the machine running the test.
    const std::filesystem::path fixtures = ZELTEN_UI_FIXTURES;
    CSystemSources sources;
    sources.cpuinfo = fixtures / "cpuinfo-armv7";
    sources.meminfo = fixtures / "meminfo-old";
    sources.osRelease = fixtures / "os-release-debian";
    sources.kernelRelease = fixtures / "osrelease";
    sources.kernelVersion = fixtures / "missing";
    sources.protocols = fixtures / "protocols-old";
    CZelTenSysInfoDlg dlg(nullptr, "/nonexistent/zeltennis/data", sources);
    // The three channels differ within each colour, so a mix-up of channels would show as well.
    // Both are set before show() and looked for in the palette of the text box below.
    dlg.m_crFace = QColor(0xd4, 0xd0, 0xc8);
    dlg.m_crText = QColor(0x10, 0x20, 0x30);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* general = Child<QPlainTextEdit>(dlg, "editGeneral");
    // Only the end of the text is compared; what stands before the processor line is left open.
    EXPECT_TRUE(general->toPlainText().endsWith(
        "\nARMv7 Processor rev 4 (v7l)\n\nDebian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64\n\n"
        "\nProtocols Installed:\nIPX\\SPX\nDECNet\nSCTP\nTCP\\IP\n"))
        << general->toPlainText().toStdString();
    EXPECT_TRUE(general->isReadOnly());
    EXPECT_EQ(Child<QPlainTextEdit>(dlg, "editDisk")->toPlainText(), QString());  // no such folder
    EXPECT_TRUE(Child<QPlainTextEdit>(dlg, "editMemory")
                    ->toPlainText()
                    .startsWith("\tRAM Status:\n\nTotal Physical RAM: \t2000 MB\n"));
    // Every figure with its unit on the line of its label: nothing runs past the memory text.
    QApplication::processEvents();
    // A maximum of 0 means there is nowhere to scroll to, so the longest line fits. The pending
    // events are handled first to let the layout settle the scroll range.
    EXPECT_EQ(Child<QPlainTextEdit>(dlg, "editMemory")->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(general->palette().color(QPalette::Base), dlg.m_crFace);
    EXPECT_EQ(general->palette().color(QPalette::Text), dlg.m_crText);
    ExpectAccessibleNames(dlg);
    ExpectLogoAt(dlg, 17, 17);
    // The key is sent to the dialog itself, so it is the dialog that has to pass it on to its
    // default button.
    QTest::keyClick(&dlg, Qt::Key_Return);  // Done is the default button
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(HyperLink, ClickAndKeyOpenTheTargetWithTheDesktop) {
    UrlCatcher catcher;
    // Handlers are registered per scheme for the whole process. They keep the test from starting a
    // real mail program or browser.
    QDesktopServices::setUrlHandler("mailto", &catcher, "open");
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    {
        CZelTenHyperLink link;
        link.setText(QStringLiteral("Mail us"));
        link.SetURL(QStringLiteral("mailto:desk@zeltennis.example"));
        EXPECT_EQ(link.toolTip(), QStringLiteral("mailto:desk@zeltennis.example"));
        link.resize(120, 20);
        link.show();
        QTest::mouseClick(&link, Qt::LeftButton);
        link.setFocus();
        QTest::keyClick(&link, Qt::Key_Space);
        // No target: the text is the link.
        link.setText(QStringLiteral("https://www.zeltennis.example/results"));
        link.SetURL(QString());
        QTest::keyClick(&link, Qt::Key_Return);
        QTest::mouseClick(&link, Qt::RightButton);  // not a click on the link
    }
    // The handlers point at the local catcher, so they are removed before it is destroyed; later
    // tests would otherwise still reach it.
    QDesktopServices::unsetUrlHandler("mailto");
    QDesktopServices::unsetUrlHandler("https");
    // One entry each for the left click, Space and Return, in that order. A right click that
    // opened the link would add a fourth.
    EXPECT_EQ(catcher.urls, (QList<QUrl>{QUrl("mailto:desk@zeltennis.example"),
                                         QUrl("mailto:desk@zeltennis.example"),
                                         QUrl("https://www.zeltennis.example/results")}));
}

TEST(HyperLink, ALinkTheDesktopCannotOpenBeepsAndStays) {
    QWidget window;
    auto* link = new CZelTenHyperLink(&window);
    link->setText(QStringLiteral("Web"));
    link->SetURL(QStringLiteral("https://www.zeltennis.example/"));
    QList<QUrl> tried;
    // Stands in for the desktop: it notes the URL and reports failure, so no real program is
    // involved.
    link->SetOpener([&](const QUrl& url) {
        tried.push_back(url);
        return false;
    });
    QSignalSpy failed(link, &CZelTenHyperLink::linkFailed);
    window.show();
    EXPECT_FALSE(link->OnClicked());
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(tried, QList<QUrl>{QUrl("https://www.zeltennis.example/")});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // the wait cursor is gone again
    // Nothing to open at all: a beep, and the opener is not asked.
    link->setText(QString());
    // Both text and target have to be empty here, because a link without a target falls back on
    // its text.
    link->SetURL(QString());
    EXPECT_FALSE(link->OnClicked());
    // The count runs on from the first failure: this one is signalled too, although no URL was
    // tried.
    EXPECT_EQ(failed.count(), 2);
    EXPECT_EQ(tried.size(), 1);
}

TEST(HyperLink, FocusFromTheKeyboardIsShown) {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Done"), &window);
    auto* link = new CZelTenHyperLink(&window);
    link->setText(QStringLiteral("support@zeltennis.example"));
    link->setGeometry(0, 40, 240, 20);
    window.resize(260, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    button->setFocus();
    // The reference picture is taken while the button has the focus, with the link's text and size
    // already final, so that the focus is what changes between the two pictures.
    const QImage unfocused = link->grab().toImage();
    // The real Tab key also proves that the link can be reached from the keyboard, which a direct
    // setFocus() would not.
    QTest::keyClick(button, Qt::Key_Tab);
    ASSERT_TRUE(link->hasFocus());
    // No particular look is required; a difference in the picture is enough.
    EXPECT_NE(link->grab().toImage(), unfocused);
}

}  // namespace

#include "about_dlg_test.moc"
