#pragma once
// The money that leaves a register or the shop outside a sale: one expense, one bank deposit, and the
// active banks with their accounts as the deposit screen offers them. Each is built once from a row
// whose values arrive as text; a missing or unreadable value takes its field's default, only an
// unreadable `id` makes the read fail.

#include "platform/db_types.h"
#include "platform/montant.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Depense {
public:
    qint64 id = 0;
    QDateTime date;  // the day chosen at recording
    QString description;
    QString categorie;
    QString beneficiaire;
    QString type = QStringLiteral("caisse");
    Montant montant;
    QString modeReglement = QStringLiteral("especes");
    QString pieceRef;
    std::optional<qint64> creePar;
    QString agentNomCache;
    std::optional<qint64> caisseId;
    QString caisseTexte;
    QDateTime createdAt;  // when it was recorded: what a closing counts by

    // `maintenant` stands for an unreadable date. Throws ErreurMetier when `id` is not an integer.
    static Depense depuisLigne(const DbLigne& ligne, const QDateTime& maintenant);

    // Every type other than exactly "caisse" counts as accounting.
    bool estCaisse() const { return type == QLatin1String("caisse"); }
};

namespace versement {

// This area's own view of the settings' banks: only what the deposit form offers.
struct CompteBancaire {
    qint64 id = 0;
    QString numeroCompte;
};

struct Banque {
    qint64 id = 0;
    QString nom;
    QList<CompteBancaire> comptes;
};

}  // namespace versement

class VersementBancaire {
public:
    qint64 id = 0;
    QDateTime date;
    qint64 banqueId = 0;
    QString banqueNom;  // empty once the bank is deleted
    std::optional<qint64> compteBancaireId;
    QString compteNumero;  // empty without account, or once it is deleted
    Montant montant;
    QString mode = QStringLiteral("especes");
    QString reference;
    QString notes;
    std::optional<QString> agentNom;  // the stored name, else the recorder's; none when both are gone

    static VersementBancaire depuisLigne(const DbLigne& ligne, const QDateTime& maintenant);
};
