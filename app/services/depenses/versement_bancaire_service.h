#pragma once
// The shop's bank deposits: money taken to one of the shop's banks, optionally to one of its
// accounts. A deposit carries no register: no lock is asked and no closing reads it. Lists a period,
// records, edits in place and deletes for good; reads the active banks with their accounts. Every
// write needs sub-right 1104 (DroitRefuseException). A light object over the shared DatabaseService
// and the signed-in session.

#include "core/utils/horloge.h"
#include "models/depense.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class DatabaseService;
class SessionUtilisateur;

struct ResultatVersement {
    bool success = false;
    QString message;  // the error's text when not a success
};

class VersementBancaireService {
public:
    VersementBancaireService(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge);

    // Deposits dated from `du` through `au` (calendar days), newest first. A failing read is logged
    // and gives an empty list.
    QList<VersementBancaire> getVersements(std::optional<qint64> banqueId, std::optional<qint64> compteId,
                                           const QDate& du, const QDate& au);
    // The active banks by name, each with every one of its accounts; empty when any read fails.
    QList<versement::Banque> getBanques();

    // The recorder and their name come from the session. An amount not above 0 is refused.
    ResultatVersement saveVersement(qint64 banqueId, std::optional<qint64> compteId, const QDate& date,
                                    const Montant& montant, const QString& mode, const QString& notes,
                                    const QString& reference);
    // Keeps the recorder; success also when the deposit no longer exists.
    ResultatVersement updateVersement(qint64 id, qint64 banqueId, std::optional<qint64> compteId, const QDate& date,
                                      const QString& mode, const Montant& montant, const QString& notes,
                                      const QString& reference);
    ResultatVersement supprimerVersement(qint64 id);

private:
    void exigerDroit(const QString& action) const;

    DatabaseService& db_;
    const SessionUtilisateur& session_;
    const Horloge& horloge_;
};
