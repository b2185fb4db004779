#pragma once
// The main page's top bar on narrow windows: menu button (opens the drawer), the page title, the theme
// switch, a bell and the user menu (without the name row).

#include <QWidget>

#include <functional>

class QLabel;
class SessionShell;
struct ServicesApplication;

class AppHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHauteur = 64;
    // `services` (its session set) outlives the header.
    AppHeader(const ServicesApplication& services, const QString& titre, std::function<void()> onToggleTheme,
              bool isDark, std::function<void()> onMenu, QWidget* parent = nullptr);
    void mettreAJour(const QString& titre, bool isDark);
    QString titre() const { return titre_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void construire();
    void elider();
    const ServicesApplication& services_;
    QString titre_;
    std::function<void()> onToggleTheme_;
    bool isDark_;
    std::function<void()> onMenu_;
    QLabel* label_ = nullptr;
};
