#pragma once
// The rules of the supplier transactions list, without widgets: the four filters (days, supplier,
// type), the count, the totals and the remaining balance of what is shown, and the texts of a row.

#include "models/fournisseur.h"
#include "services/fournisseurs/listes_fournisseurs_pdf.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace versementsfournisseur {

// A quantity handed back: a whole number without separator, else one decimal with a point.
QString fmtQte(const Quantite& q);
// "Paiement" for a payment, "Débit" for any other row.
QString libelleType(const QString& type);

using Totaux = listesfournisseurs::TotauxVersements;
inline Totaux totaux(const QList<FournisseurTransaction>& lignes) {
    return listesfournisseurs::totauxVersements(lignes);
}

class EtatVersements {
public:
    void remplacer(QList<FournisseurTransaction> transactions, QList<Fournisseur> fournisseurs);
    const QList<FournisseurTransaction>& transactions() const { return transactions_; }
    const QList<Fournisseur>& fournisseurs() const { return fournisseurs_; }

    std::optional<QDate> du, au;
    std::optional<qint64> fournisseurId;
    std::optional<QString> type;  // "debit" or "paiement"

    bool filtreActif() const { return du || au || fournisseurId || type; }
    void reset();

    // In the loaded order (newest first).
    QList<FournisseurTransaction> filtered() const;
    // "3 / 12"
    QString texteCompte() const;
    // What the empty list says.
    QString texteVide() const;
    // The name of the filtered supplier, when the list still holds one with a name.
    std::optional<QString> nomFournisseurFiltre() const;
    // The print's filter lines, in order ("Période : …", "Fournisseur : …", "Type : …").
    QStringList lignesFiltres() const;

private:
    QList<FournisseurTransaction> transactions_;
    QList<Fournisseur> fournisseurs_;
};

}  // namespace versementsfournisseur
