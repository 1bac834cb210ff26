#pragma once
// CZelTenHyperLink: a text label that opens its link with the desktop's handler when it is
// clicked (or activated from the keyboard with Space or Enter). The text is underlined; the tooltip
// shows the link target. A link the desktop cannot open gives a beep and the window stays.
// Owned by its parent widget, like every Qt child.
#include <QLabel>
#include <QString>
#include <QUrl>
#include <functional>

class CZelTenHyperLink : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString url READ GetURL)
  public:
    explicit CZelTenHyperLink(QWidget* pParent = nullptr);

    // Stores the link target and makes it the tooltip. An empty target makes the text the target.
    void SetURL(const QString& url);
    QString GetURL() const { return m_strURL; }
    // The URL a click opens: the target, or the text when the target is empty.
    QUrl TargetUrl() const;

    // Opens the target; a failure beeps. Returns whether the desktop opened it.
    bool OnClicked();

    // The opener of links; QDesktopServices::openUrl unless a test replaces it.
    using Opener = std::function<bool(const QUrl&)>;
    void SetOpener(Opener opener) { m_opener = std::move(opener); }

  signals:
    void linkFailed(const QUrl& url);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;  // a focus frame for keyboard users

  private:
    QString m_strURL;
    Opener m_opener;
};
