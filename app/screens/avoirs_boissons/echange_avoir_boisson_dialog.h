#pragma once
// The exchange of part of a consignation for other products: the drinks given up at their consigned
// price, the products taken at their standard price, and the difference paid, refunded or kept as a
// credit note. The values and the settlement are those of avoirsboissons::EchangeConsignation.

#include "models/avoir_boisson.h"

#include <functional>
#include <optional>

class DatabaseService;
class Horloge;
class SessionUtilisateur;
class QWidget;

class EchangeAvoirBoissonDialog {
public:
    // `fini` gets the recorded exchange, or nothing when the user left without exchanging.
    static void show(QWidget* contexte, const AvoirBoissonConsignation& consignation, DatabaseService& db,
                     const SessionUtilisateur& session, const Horloge& horloge,
                     std::function<void(const std::optional<EchangeResultat>&)> fini);
};
