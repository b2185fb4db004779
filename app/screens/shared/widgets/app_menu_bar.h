#pragma once
// The top bar of the main page on wide windows: one button per module group with a drop-down of its
// items, a live clock, and on the right the shop name, the theme switch, a bell and the user menu.
// It holds no data: the groups come from buildNavGroups at every redraw and navigation goes back to
// the main page through `onNavigate`.

#include "core/utils/horloge.h"
#include "screens/shared/widgets/nav_groups.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QTimer;
class SessionShell;
struct ServicesApplication;

using Navigation = std::function<void(int module, int tab)>;

// Shop name chip, theme switch, bell, user menu: the right-hand block of both bars.
QWidget* creerBlocDroit(const ServicesApplication& services, bool isDark, const std::function<void()>& onToggleTheme,
                        bool avecBoutique, int variante, QWidget* parent);

// The bar's live clock (HH:mm:ss), read from the clock the screens read "now" from, every second.
class HorlogeBarre : public QWidget {
    Q_OBJECT
public:
    explicit HorlogeBarre(const Horloge& horloge, QWidget* parent = nullptr);
    QString texte() const;

private:
    void lire();
    const Horloge& horloge_;
    QLabel* texte_;
    QTimer* timer_;
};

class AppMenuBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHauteur = 44;
    static constexpr int kNbPlaces = 10;  // button slots, the waiters' group last

    // `services` (its session set) outlives the bar.
    AppMenuBar(const ServicesApplication& services, int navIndex, Navigation onNavigate,
               std::function<void()> onToggleTheme, bool isDark, QWidget* parent = nullptr);
    ~AppMenuBar() override;

    // A redraw with new inputs (the main page's).
    void mettreAJour(int navIndex, bool isDark);

    // Slot of the open drop-down, -1 when none.
    int slotOuvert() const { return openIndex_; }
    QAbstractButton* bouton(int slot) const;
    // Button texts in bar order (tests).
    QStringList textesBoutons() const;
    QWidget* deroulant() const { return menuEntry_; }
    QWidget* coucheFermeture() const { return barrierEntry_; }
    void ouvrir(int slot);
    void fermer();
    // A tap on a drop-down row.
    void choisirItem(const NavSousItem& item);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class BoutonGroupe;
    // Narrow work windows: the clock gives way and the group buttons lose their padding first.
    void ajusterLargeur();
    void construire();
    void construireBoutons();
    void actualiserSurbrillance();
    void surEntree(int slot);
    void surClic(int slot);

    const ServicesApplication& services_;
    SessionShell& session_;
    int navIndex_;
    Navigation onNavigate_;
    std::function<void()> onToggleTheme_;
    bool isDark_;
    QList<NavGroup> groupes_;
    QHBoxLayout* zoneBoutons_ = nullptr;
    QWidget* blocDroit_ = nullptr;
    QWidget* horloge_ = nullptr;
    QHBoxLayout* ligne_ = nullptr;
    QList<QPointer<QAbstractButton>> boutons_;  // by slot
    int openIndex_ = -1;
    QList<NavSousItem> itemsOuverts_;
    bool couleursOuvertesSombre_ = false;
    QPointer<QWidget> barrierEntry_;
    QPointer<QWidget> menuEntry_;
};
