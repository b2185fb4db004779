#pragma once
// The reprint data of sales and order slips, read back from the folios so that any post can print a
// document another post recorded. A light object over the shared DatabaseService; reads only.

#include "models/recu_vente_data.h"

#include <QList>
#include <QString>

#include <optional>

class DatabaseService;

class HistoriqueVenteService {
public:
    explicit HistoriqueVenteService(DatabaseService& db) : db_(db) {}

    // A payment folio carries the lines of every order it settled; any other folio its own lines.
    // `caissier` is printed when the folio names nobody. None when unknown or the read fails (logged).
    std::optional<RecuVenteData> getRecuPourReimpression(qint64 folioId, const ConfigCave& boutique,
                                                         const QString& caissier);
    std::optional<BonCommandeVenteData> getBonCommandePourReimpression(qint64 folioId, const ConfigCave& boutique,
                                                                       const QList<CodePaiementMobile>& codes,
                                                                       const QString& caissier);

private:
    QList<LigneVente> lignes(const QString& condition, qint64 folioId);
    DatabaseService& db_;
};
