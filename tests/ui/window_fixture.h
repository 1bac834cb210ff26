#pragma once
// The operator window on an engine in a temporary folder, on the offscreen platform. Message
// boxes are answered the way an operator would: a watcher waits for the next modal box, notes
// its text, icon and default button, and presses the answer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/engine.h"
#include "ui/list_ctrl.h"
#include "ui/main_window.h"

// What the operator saw in a message box.
struct SeenBox {
    bool bSeen = false;
    QString strText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Parent of the watchers below; a test's watchers that found nothing go with the test.
inline QObject& Watchers() {
    static QObject* watchers = new QObject;
    return *watchers;
}
inline void DropWatchers() { qDeleteAll(Watchers().children()); }

// Answers the next message box that opens (within ten seconds) with `answer`.
inline std::shared_ptr<SeenBox> AnswerNextBox(QMessageBox::StandardButton answer) {
    auto seen = std::make_shared<SeenBox>();
    auto* timer = new QTimer(&Watchers());
    auto deadline = std::make_shared<QDeadlineTimer>(10000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen, answer, deadline] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            if (deadline->hasExpired()) timer->deleteLater();
            return;
        }
        seen->bSeen = true;
        seen->strText = box->text();
        seen->icon = box->icon();
        seen->defaultButton = box->standardButton(box->defaultButton());
        timer->stop();
        timer->deleteLater();
        if (QAbstractButton* button = box->button(answer))
            button->click();
        else
            ADD_FAILURE() << "the message box has no such button: " << box->text().toStdString();
    });
    timer->start(5);
    return seen;
}

// Runs `act` on the next modal dialog of type T once it is open (within ten seconds).
template <typename T>
inline void OnNextDialog(std::function<void(T&)> act) {
    auto* timer = new QTimer(&Watchers());
    auto deadline = std::make_shared<QDeadlineTimer>(10000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, deadline] {
        auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dlg == nullptr || !dlg->isVisible()) {
            if (deadline->hasExpired()) timer->deleteLater();
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(*dlg);
    });
    timer->start(5);
}

// Processes events until done() or ten seconds passed.
inline bool WaitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override {
        DropWatchers();
        m_window.reset();
        m_engine.reset();
    }
    std::filesystem::path Dir() const { return m_dir.path().toStdString(); }
    std::filesystem::path File() const { return Dir() / kConfigFileName; }

    // Writes a venue file with the configuration's own file code.
    void WriteVenue(const std::function<void(CZelTenConfiguration&)>& fill) {
        CZelTenConfiguration config;
        config.SetDataDirectory(Dir());
        fill(config);
        ASSERT_TRUE(config.SaveToFile());
    }
    // The configuration as the file holds it now (once the saves asked for so far are done: a
    // change is saved by the commit thread, the window does not wait for it).
    CZelTenConfiguration ReadVenue() const {
        if (m_engine) m_engine->GetConfiguration().WaitForCommits();
        CZelTenConfiguration config;
        config.SetDataDirectory(Dir());
        config.SetErrorSink([](const std::string&) {});
        config.LoadFromFile();
        return config;
    }

    CZelTennisDlg& Open() {
        m_engine = std::make_unique<Engine>(Dir());
        m_window = std::make_unique<CZelTennisDlg>(*m_engine);
        m_window->OnInitDialog();
        m_window->show();
        // Mnemonics and shortcuts reach an active window only.
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        return *m_window;
    }
    CZelTenConfiguration& Live() { return m_engine->GetConfiguration(); }
    QString Cell(int row, int col) const { return m_window->List()->GetItemText(row, col); }
    QStringList Row(int row) const {
        QStringList cells;
        for (int c = 0; c < kNumDsplyPositionColumns; ++c) cells << Cell(row, c);
        return cells;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<CZelTennisDlg> m_window;
};

// Display positions as (controller number, enabled), each a cleared record otherwise.
inline void AddPositions(CZelTenConfiguration& c,
                         std::initializer_list<std::pair<int, bool>> list) {
    for (const auto& [controller, enabled] : list) {
        c.AddDsplyPosition();
        const int i = c.GetNumDsplyPositions();
        c.SetNumDsplyPositions(i + 1);
        CZelTenDsplyPosition dp;
        dp.SetController(controller);
        dp.SetEnabled(enabled);
        c.SetDsplyPosition(i, dp);
    }
}
