#pragma once
// A new consignation: the shop's active products to pick from, a basket of quantities, the client's
// name and a note; "Créer l'avoir" records it and sets its drinks aside. The basket's rules are those
// of avoirsboissons::PanierConsignation.

#include "models/avoir_boisson.h"
#include "models/stock.h"

#include <functional>
#include <optional>

class DatabaseService;
class Horloge;
class SessionUtilisateur;
class QWidget;

class AvoirBoissonDialog {
public:
    // `fini` gets the recorded consignation, or nothing when the dialog was closed.
    static void show(QWidget* contexte, const QString& modeStock, const QList<StockProduit>& produits,
                     DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge,
                     std::function<void(const std::optional<AvoirBoissonConsignation>&)> fini);
};
