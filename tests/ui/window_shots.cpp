// Takes the pictures of the About and System Information windows for docs/: shows each real
// window on the X display it is given (scripts/screenshots-about runs it under Xvfb), waits until
// it is drawn, and saves what the screen shows in the window's place.
//
// Usage: zelten-window-shots OUTDIR
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "ui/about_dlg.h"
#include "ui/sys_info_dlg.h"

namespace {
bool Shoot(QWidget& window, const QString& file) {
    window.raise();
    window.activateWindow();
    QApplication::processEvents();
    const QRect frame = window.frameGeometry();
    const QPixmap shot =
        window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    return !shot.isNull() && shot.save(file);
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelten-window-shots OUTDIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    CZelTenAboutDlg about(nullptr, std::filesystem::current_path());
    about.move(40, 40);
    // Each picture is taken from inside the window's own modal loop, once it has been drawn.
    QTimer::singleShot(700, [&] {
        ok = Shoot(about, dir + "/about-window.png") && ok;
        QTimer::singleShot(700, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* info = qobject_cast<CZelTenSysInfoDlg*>(w); info && info->isVisible()) {
                    ok = Shoot(*info, dir + "/system-information-window.png") && ok;
                    info->accept();
                }
            about.accept();
        });
        about.OnSystem();
    });
    about.exec();
    if (!ok) std::fprintf(stderr, "zelten-window-shots: cannot take or save the pictures\n");
    return ok ? 0 : 1;
}
