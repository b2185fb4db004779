#pragma once
// The side drawer's content on narrow windows (every user but waiters): the module groups of the
// navigation model, without "Données", as expandable groups or single rows, with the role and shop
// name at the bottom.

#include "screens/shared/widgets/app_menu_bar.h"
#include "screens/shared/widgets/nav_groups.h"

#include <QMap>
#include <QWidget>

class QVBoxLayout;
class SessionShell;

class ExpandableNavGroup : public QWidget {
    Q_OBJECT
public:
    ExpandableNavGroup(const NavGroup& group, bool isActive, Navigation onNavigate, QWidget* parent = nullptr);
    bool estOuvert() const { return expanded_; }
    void basculer();
    // New inputs: a group that becomes active opens; it never closes by itself.
    void mettreAJour(const NavGroup& group, bool isActive);
    const NavGroup& groupe() const { return group_; }

private:
    void construireItems();
    NavGroup group_;
    bool isActive_;
    Navigation onNavigate_;
    bool expanded_;
    QWidget* entete_ = nullptr;
    QWidget* items_ = nullptr;
};

class AppSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLargeur = 220;
    AppSidebar(SessionShell& session, int navIndex, Navigation onNavigate, std::function<void()> onClose,
               QWidget* parent = nullptr);
    void mettreAJour(int navIndex);
    // The entries in order: group id → expandable or not (tests).
    QList<int> groupesListes() const;
    ExpandableNavGroup* groupeExtensible(int id) const;
    QWidget* ligneSimple(int id) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void construireListe();
    SessionShell& session_;
    int navIndex_;
    Navigation onNavigate_;
    std::function<void()> onClose_;
    QVBoxLayout* liste_ = nullptr;
    QMap<int, ExpandableNavGroup*> extensibles_;
    QMap<int, QWidget*> simples_;
    QList<int> ordre_;
    QWidget* pied_ = nullptr;
};
