#pragma once
// The rules of "Versement bancaire", without a widget: the period and the bank and account filters of
// the list, the accounts a filter offers, the count and total, the question before a deletion, and the
// entry form's choices and check. The screen and its form show this state and hand it what is typed.

#include "models/depense.h"
#include "platform/montant.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class VersementBancaireEtat {
public:
    // The last 30 days up to today.
    explicit VersementBancaireEtat(const QDateTime& maintenant);

    QDate du, au;
    std::optional<qint64> banque, compte;
    QList<versement::Banque> banques;
    QList<VersementBancaire> versements;
    bool chargement = true;

    // Choosing a bank (or all of them) forgets the account chosen before.
    void choisirBanque(std::optional<qint64> id);
    // The accounts the account filter offers: the chosen bank's, none for all banks.
    QList<versement::CompteBancaire> comptesProposes() const;

    Montant total() const;
    QString texteNombre() const;
    QString texteImpression() const;
    // Why a new deposit cannot be entered: no bank to deposit at.
    std::optional<QString> refusNouveau() const;
    QString questionSuppression(const VersementBancaire& v) const;
};

// The values of the entry form, new or edited.
class SaisieVersement {
public:
    // A new deposit today, at the first bank with its first account.
    static SaisieVersement nouvelle(QList<versement::Banque> banques, const QDate& aujourdhui);
    // The stored deposit `v`; a bank gone since leaves no bank chosen.
    static SaisieVersement edition(QList<versement::Banque> banques, const VersementBancaire& v);

    // A bank is chosen with its first account.
    void choisirBanque(std::optional<qint64> id);
    // The chosen bank's accounts; the form shows the account field only when there are some.
    QList<versement::CompteBancaire> comptes() const;
    bool avecComptes() const { return !comptes().isEmpty(); }

    // A bank and an amount above 0.
    bool valide() const;
    Montant montant() const { return Montant::lireChiffres(montantTexte); }
    // The account sent with the deposit: none when the bank has no account field.
    std::optional<qint64> compteEnvoye() const { return avecComptes() ? compte : std::nullopt; }

    QList<versement::Banque> banques;
    std::optional<qint64> banque;
    std::optional<qint64> compte;
    QDate date;
    QString mode = QStringLiteral("especes");
    QString montantTexte;
    QString reference;
    QString notes;
};
