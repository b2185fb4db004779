#pragma once
// The shop's expenses: a register expense ("caisse") leaves the drawer of the recording user's
// register and the next closing deducts it; an accounting expense ("comptable") is booked outside
// the registers. Lists a period with filters, records one expense (refused while the register is
// being closed) and deletes one for good. A light object over the shared DatabaseService and the
// signed-in session, without state of its own.

#include "core/utils/horloge.h"
#include "models/depense.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class DatabaseService;
class SessionUtilisateur;

namespace depenses {

inline const QString kTous = QStringLiteral("tous");
inline const QString kCaisse = QStringLiteral("caisse");
inline const QString kComptable = QStringLiteral("comptable");

// The expense groups of the entry form, in their order; also the category filter and the stored
// `categorie`.
struct GroupeDepense {
    QString nom;
    QStringList descriptions;
};
const QList<GroupeDepense>& groupes();

// Who may delete an expense: an administrator of the shop (`roles::administrateurBoutique`; the
// support account is not one here), or anybody when it has no creator, or its creator.
bool peutSupprimer(const SessionUtilisateur& session, std::optional<qint64> creePar);

}  // namespace depenses

class DepensesService {
public:
    DepensesService(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge);

    // Expenses dated from `du` through `au` (whole days), by date then recording time, newest first.
    // `typeFiltre` "tous" lists every type; an empty category and a blank search set no condition
    // ("%" and "_" of the search act as wildcards). A failing read is logged and gives an empty list.
    QList<Depense> getDepenses(const std::optional<QString>& categorie, const QDate& du, const QString& recherche,
                               const QDate& au, const QString& typeFiltre);

    // Records one expense for the signed-in user and the register assigned to them (both types carry
    // it). A register expense needs sub-right 106 and a register, an accounting one 107
    // (DroitRefuseException). Throws CaisseVerrouilleeException, with nothing written, while that
    // register is being closed, and ErreurMetier for an amount not above 0 or beyond its column, or an
    // unknown type or mode.
    void saveDepense(const QDate& date, const QString& description, const QString& categorie,
                     const QString& beneficiaire, const QString& type, const Montant& montant, const QString& mode,
                     const QString& reference);

    // depenses.montant is DECIMAL(15,2): what the amount field can hold, and the refusal beyond it.
    static constexpr int kPrecisionMontant = 15;
    static std::optional<QString> refusMontant(const Montant& montant);

    // Deletes one expense for good, after checking again who may (the right of its type, and its
    // creator or an administrator; DroitRefuseException otherwise). A register expense is refused, with
    // nothing deleted, while its register is being closed (CaisseVerrouilleeException) and once a closing
    // counted it (ErreurMetier). An id that no longer exists completes without error.
    void supprimerDepense(qint64 id);

private:
    DatabaseService& db_;
    const SessionUtilisateur& session_;
    const Horloge& horloge_;
};
