#pragma once
// The credit notes on a narrow window: one card each, with its amounts as chips and its actions at the
// bottom (the ticket seen or printed; payout and, for an administrator, write-off of an expired note).

#include "models/avoir.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class SessionUtilisateur;

class CartesAvoirs : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const Avoir&)> voir, imprimer, payer, declasser;
    };
    CartesAvoirs(const SessionUtilisateur& session, Actions actions, QWidget* parent = nullptr);
    void definir(const QList<Avoir>& liste, const QDateTime& maintenant);
    int nombre() const { return int(cartes_.size()); }
    QWidget* carte(int i) const { return cartes_.value(i); }

private:
    QWidget* construireCarte(const Avoir& a, const QDateTime& maintenant);

    const SessionUtilisateur& session_;
    Actions actions_;
    QVBoxLayout* colonne_ = nullptr;
    QList<QWidget*> cartes_;
};
