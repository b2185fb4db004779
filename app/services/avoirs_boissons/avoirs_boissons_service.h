#pragma once
// Drink credits ("consignations"): drinks a customer owns and leaves in the shop. Creation sets them
// aside (`stock_reserve`), a withdrawal hands them over, an exchange trades some for other products
// with its money settlement on the register, a write-off ends the consignation for good. Each write is
// one transaction in the signed-in user's name (right 112; the write-off an administrator's too); the
// lines are locked while their rest is read, so two posts never hand over more than was consigned.
// Reads never throw: they log and answer empty. A light object over the shared DatabaseService.

#include "core/utils/horloge.h"
#include "models/avoir_boisson.h"
#include "platform/erreurs.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class DatabaseService;
class SqlExecuteur;
class SessionUtilisateur;

// Quantities by consigned line id (`avoirs_boissons`), in the order given.
using QuantitesParLigne = QList<std::pair<qint64, Quantite>>;

// An exchange refused because what the consignation holds, or the settlement, no longer matches what
// the dialog read: nothing is written, the dialog reads the consignation again.
class EchangeARelireException : public ErreurMetier {
public:
    using ErreurMetier::ErreurMetier;
};

class AvoirsBoissonsService {
public:
    // The clock dates the expiry of new consignations.
    AvoirsBoissonsService(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge);

    // The new consignation with its lines, for `clientNom` ("Ordinaire" when blank), on the user's
    // register. Nothing for no line or a quantity not above 0 (nothing written). Once stored it is always
    // returned, read back or built from what was written. Throws DroitRefuseException before anything is
    // written, and the DbErreur of a failed write (logged, nothing stored).
    std::optional<AvoirBoissonConsignation> creerConsignation(const QString& clientNom,
                                                              const QList<LigneConsignation>& lignes,
                                                              const QString& notes);
    // Hands over up to `quantites` (each limited to what is left) of consignations not written off;
    // the withdrawal's number (the id of its first row), or nothing when no line was recorded. Throws
    // DroitRefuseException, and the DbErreur of a failed write (logged, nothing stored).
    std::optional<qint64> deconsignerLignes(const QuantitesParLigne& quantites);
    // Gives up `quantitesDonnees` of the lines of consignation `consignationId` (a line of another
    // consignation is skipped) against `lignesRecues`; the difference is received or refunded by
    // `reglement` ("especes", "mobile", "carte") or, with `enAvoir`, kept as a credit note. Nothing when
    // both sides are empty or the consignation is missing or written off. Throws, with nothing written:
    // the DbErreur of a failed write (logged), DroitRefuseException, CaisseVerrouilleeException (the user's
    // register is being closed), ErreurMetier (an unknown payment mode or a negative price),
    // EchangeARelireException (a line of the consignation holds less than asked, or the settlement's
    // total is not the difference recorded: the amount received, or refunded without `enAvoir`).
    std::optional<ResultatEchangeBoisson> echangerLignes(qint64 consignationId,
                                                         const QList<LigneConsignation>& lignesRecues,
                                                         const QuantitesParLigne& quantitesDonnees,
                                                         const ReglementEchange& reglement, bool enAvoir);
    // Writes the consignation off with its motif (trimmed, required). False for a blank motif, one
    // already written off (the first write-off stays) or a missing one. Throws DroitRefuseException
    // (right 112 and an administrator's session) and the DbErreur of a failed write (logged).
    bool declasserConsignation(qint64 id, const QString& motif);

    // Any state, written off included; nothing when missing or after a failure.
    std::optional<AvoirBoissonConsignation> getConsignationById(qint64 id);
    // Not written off, a line with more than 0.001 left, created from `debut`'s day to the end of
    // `fin`'s day, whose client contains the search text or whose id is the text's digits; newest first.
    QList<AvoirBoissonConsignation> getConsignationsActives(const QDate& fin, std::optional<QDate> debut = std::nullopt,
                                                            const QString& clientRecherche = {});
    // The same filters, every line handed over.
    QList<AvoirBoissonConsignation> getConsignationsSoldees(const QString& clientRecherche, std::optional<QDate> debut,
                                                            const QDate& fin);
    // Every written-off consignation, latest write-off first.
    QList<AvoirBoissonConsignation> getConsignationsDeclassees();
    // The rows of withdrawal `groupe`, with each line's rest as it stands now.
    std::optional<DeconsignationReimpression> getDeconsignationPourReimpression(qint64 groupe);
    // The ticket of withdrawal `groupe` as it was made: every line of its consignation, with what this
    // withdrawal handed over (0 for the others) and what was left right after it; none when unknown. A
    // failed read throws (logged).
    std::optional<DeconsignationReimpression> lireTicketDeconsignation(qint64 groupe);
    std::optional<EchangeBoissonReimpression> getEchangePourReimpression(qint64 id);

    // `date` plus `n` calendar months, the day lowered to the end of a shorter month.
    static QDate ajouterMois(const QDate& date, int n);

private:
    // The last day of validity of a consignation made now; nothing: no expiry.
    std::optional<QDate> _calculerDateExpiration();
    QList<AvoirBoissonConsignation> _consignations(const QString& clientRecherche, std::optional<QDate> debut,
                                                   const QDate& fin, bool soldees);
    QList<AvoirBoissonConsignation> _avecLignes(QList<AvoirBoissonConsignation> liste);
    QList<AvoirBoisson> _lignesDe(const QList<qint64>& ids);

    DatabaseService& db_;
    const SessionUtilisateur& session_;
    const Horloge& horloge_;
};
