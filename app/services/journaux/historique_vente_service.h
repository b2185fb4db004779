#pragma once
// The service of the sales journals: the folios of one type in a period with filters and pages, their
// count and sum, the lines and payment split of a folio, the reprint data of receipts and order slips
// read back from the folios (so any post can print what another recorded), and the cancellation of a
// cashing. A light object over the shared DatabaseService. Reads log a failure and give an empty
// value, but for the servers' list, which throws it (the journal keeps the list it shows).

#include "core/utils/horloge.h"
#include "models/historique_vente.h"
#include "models/recu_vente_data.h"
#include "models/resultat_annulation.h"

#include <QList>
#include <QString>

#include <optional>

class DatabaseService;
class SessionUtilisateur;
class SqlExecuteur;

class HistoriqueVenteService {
public:
    // Reads only: the cancellation is refused without a session.
    HistoriqueVenteService(DatabaseService& db, const Horloge& horloge) : db_(db), horloge_(horloge) {}
    HistoriqueVenteService(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge)
        : db_(db), session_(&session), horloge_(horloge) {}

    // Newest first; `taillePage` below 1 gives every row, a page below 1 the first page.
    QList<LigneHistorique> getVentes(const FiltreVentes& filtre, int taillePage, qint64 page = 1);
    // Count and sum of every folio getVentes would list without paging.
    ResumeVentes getVentesResume(const FiltreVentes& filtre);
    QList<LigneDetail> getDetail(qint64 folioId);
    // The lines of every order the cashing settled, order after order.
    QList<LigneDetail> getDetailEncaissement(qint64 encaissementId);
    PaiementDetail getPaiementDetail(qint64 folioId);
    // By name; a server whose cached name changed is listed once per name.
    QList<ServeurCommande> getServeursAyantCommande();

    // A payment folio carries the lines of every order it settled; any other folio its own lines.
    // `caissier` is printed when the folio names nobody. None when unknown or the read fails (logged).
    std::optional<RecuVenteData> getRecuPourReimpression(qint64 folioId, const ConfigCave& boutique,
                                                         const QString& caissier);
    // None for a folio that is not an order.
    std::optional<BonCommandeVenteData> getBonCommandePourReimpression(qint64 folioId, const ConfigCave& boutique,
                                                                       const QList<CodePaiementMobile>& codes,
                                                                       const QString& caissier);

    // Cancels a cashing: its orders wait to be cashed again, the client balance gives back what the
    // cashing put on or took from it (debt it settled included), its payments leave the register and
    // the unused credit note of its overpayment is removed, all in one transaction. Right 116 and the
    // manager-or-administrator standing come from the signed-in session. Never throws; a refusal
    // carries its message, an unknown or already cancelled cashing none.
    ResultatAnnulation annulerEncaissement(qint64 encaissementId);

private:
    QList<LigneVente> lignes(const QString& condition, qint64 folioId);
    QList<LigneDetail> details(const QString& condition, qint64 folioId);

    DatabaseService& db_;
    const SessionUtilisateur* session_ = nullptr;
    const Horloge& horloge_;
};
