#pragma once
// What the closing dialog hands back after a stored closing: the totals it stored, what was counted
// and who closed, from which the running-session screen prints the ticket and the A4/A5 document.

#include "models/arret_caisse.h"
#include "models/recu_vente_data.h"
#include "platform/montant.h"

#include <QDateTime>
#include <QString>

struct _ArretSnapshot {
    CaisseArretData data{};
    Montant cntEspeces{};
    Montant cntMobile{};
    Montant cntCarte{};
    QString notes{};  // trimmed
    QString agentNom{};
    QDateTime dateArret{};  // the post's time just after the store
    qint64 arretId = 0;     // 0 when the result carried none

    ComptageArret comptage() const { return data.comptage(cntEspeces, cntMobile, cntCarte); }
    Montant ecartEspeces() const { return comptage().ecartEspeces(); }
    Montant ecartMobile() const { return comptage().ecartMobile(); }
    Montant ecartCarte() const { return comptage().ecartCarte(); }
    Montant netSystemeGlobal() const { return data.netSystemeGlobal(); }
    Montant totalCompte() const { return comptage().totalCompte(); }
    Montant ecartGlobal() const { return comptage().ecartGlobal(); }
};

// The ticket of the closing just made; the period runs from the session's start to the closing.
ArretCaisseTicketData arretCaisseTicketDataFromSnapshot(const _ArretSnapshot& s);
