/*
 * Stands in for the logged-in session behind SessionShell, keeping its state in public fields that
 * a test sets directly or through connecterComme. The role and access queries read those fields at
 * the moment of the call; changed() goes out only from connecterComme, deconnecter and an accepted
 * forcerChangementMdp, so a field written directly notifies nobody. Session loading, logout and
 * password changes are noted in appels in call order, while connecter leaves no trace there.
 */
#pragma once
// A session of the tests: a role and a permission list, judged by the application's own role tables.

#include "screens/shared/session_shell.h"
#include "services/auth/auth_service.h"

#include <QList>

class FauxSession : public SessionShell {
public:
    std::optional<qint64> id;
    QString role_;
    QList<int> permissions;
    bool doitChanger = false;
    QString boutique;
    QString prenom = QStringLiteral("Awa");
    QString nom = QStringLiteral("Diop");
    ResultatSession reponseMdp{true, QStringLiteral("Mot de passe modifié")};
    ResultatSession reponseForcer{true, {}};
    QStringList appels;

    // The fields are filled before changed() goes out, so a slot that reads the session back sees
    // the new role and permissions.
    void connecterComme(const QString& role, QList<int> perms = {}) {
        id = 7;
        role_ = role;
        permissions = std::move(perms);
        Q_EMIT changed();
    }

    std::optional<qint64> userId() const override { return id; }
    QString role() const override { return role_; }
    QString login() const override { return QStringLiteral("awa"); }
    QString userNomComplet() const override { return (prenom + QLatin1Char(' ') + nom).trimmed(); }
    std::optional<qint64> caisseId() const override { return std::nullopt; }
    QString caisseNom() const override { return {}; }
    // Modules 0 and 13 are open whatever the role. Beyond them a non-empty list replaces the
    // role's defaults entirely: with {5}, module 6 is refused even if the role would have it. An
    // empty list means "use the role table", not "no rights".
    bool hasAccess(int m) const override {
        if (m == 0 || m == 13) return true;
        if (!permissions.isEmpty()) return permissions.contains(m);
        return AuthService::moduleParDefaut(role_.toLower(), m);
    }
    bool hasSousAccess(int c) const override {
        if (!permissions.isEmpty()) return permissions.contains(c);
        return AuthService::sousDroitParDefaut(role_.toLower(), c);
    }
    bool estAdmin() const override { return role_ == u"admin" || role_ == u"super_admin"; }
    bool estGerantOuAdmin() const override { return estAdmin() || role_ == u"gerant"; }
    bool doitChangerMotDePasse() const override { return doitChanger; }
    QString boutiqueNom() const override { return boutique; }
    QString roleLabel() const override {
        const QString r = role_.toLower();
        if (r == u"admin" || r == u"super_admin") return QStringLiteral("Administrateur");
        if (r == u"caissier") return QStringLiteral("Caissier");
        if (r == u"serveur") return QStringLiteral("Serveur");
        if (r == u"gerant") return QStringLiteral("Gérant");
        return role_;
    }
    void chargerSession() override { appels << QStringLiteral("chargerSession"); }
    ResultatSession connecter(const QString&, const QString&) override { return {}; }
    // Everything is cleared before changed(), so listeners already find no user.
    void deconnecter() override {
        appels << QStringLiteral("deconnecter");
        id.reset();
        role_.clear();
        permissions.clear();
        doitChanger = false;
        Q_EMIT changed();
    }
    ResultatSession changerMotDePasse(const QString& a, const QString& n) override {
        appels << QStringLiteral("changerMotDePasse:%1:%2").arg(a, n);
        return reponseMdp;
    }
    ResultatSession forcerChangementMdp(const QString& n) override {
        appels << QStringLiteral("forcer:") + n;
        // A refusal keeps doitChanger set and emits nothing, so the forced change is still
        // pending.
        if (!reponseForcer.succes) return reponseForcer;
        doitChanger = false;
        Q_EMIT changed();
        return reponseForcer;
    }
};
