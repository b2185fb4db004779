#pragma once
// What a screen says when the database did not take a sale, an order or a closing: the server out of
// reach (the transaction went with the link), or the screen's own sentence for any other failure,
// whose technical text stays in the log.

#include "platform/db_types.h"
#include "platform/echec.h"

#include <QString>

#include <exception>

namespace enregistrement {

// The server could not be reached or the link to it broke.
inline bool estInjoignable(const std::exception& e) {
    const auto* d = dynamic_cast<const DbErreur*>(&e);
    return d && d->estInjoignable();
}

inline const QString kVenteNonEnregistree = QStringLiteral("la vente n'est pas enregistrée");

// The text for a failure thrown by a write: a refusal's own sentence; "Serveur injoignable : <quoi>."
// when the link is gone; any other failure gets `sinon`, the screen's own sentence (the server's words
// stay in the log).
inline QString texteEchec(const std::exception& e, const QString& sinon, const QString& quoi = kVenteNonEnregistree) {
    return Echec::depuis(e).texte(sinon, quoi);
}

}  // namespace enregistrement
