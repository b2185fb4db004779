#pragma once
// A signed-in user for the services under test: an id, a register and the sub-rights granted.

#include "services/commun/session_utilisateur.h"

#include <QSet>

class SessionDeTest : public SessionUtilisateur {
public:
    explicit SessionDeTest(std::optional<qint64> id = 1, QSet<int> droits = {101, 110},
                           std::optional<qint64> caisse = std::nullopt)
        : id_(id), droits_(std::move(droits)), caisse_(caisse) {}

    // The names the session gives, for the tests that change them.
    QString nom = QStringLiteral("Awa Diallo");
    QString nomCaisse = QStringLiteral("Caisse 1");

    std::optional<qint64> userId() const override { return id_; }
    QString role() const override { return QStringLiteral("caissier"); }
    QString login() const override { return QStringLiteral("caisse1"); }
    QString userNomComplet() const override { return nom; }
    std::optional<qint64> caisseId() const override { return caisse_; }
    QString caisseNom() const override { return caisse_ ? nomCaisse : QString(); }
    bool hasAccess(int module) const override { return droits_.contains(module); }
    bool hasSousAccess(int code) const override { return droits_.contains(code); }
    bool estAdmin() const override { return false; }
    bool estGerantOuAdmin() const override { return false; }

private:
    std::optional<qint64> id_;
    QSet<int> droits_;
    std::optional<qint64> caisse_;
};
