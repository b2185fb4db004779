#pragma once
// The rules of the exchange dialog, without a window: the lines given back and taken (a product and
// a quantity text each), their values at the standard sale price, the difference and how it is
// settled (cash taking up what Mobile Money and card leave, or a credit note when the shop owes),
// the checks of "Confirmer l'échange", and what goes to the service and back to the till. A line of
// quantity 0 or less adds nothing anywhere, as the service leaves it out.

#include "models/echange_produit.h"
#include "models/parametres.h"
#include "models/stock.h"

#include <QList>
#include <QString>

#include <optional>

class EchangeEtat {
public:
    struct Ligne {
        qint64 cle = 0;  // the line's own number in the dialog
        StockProduit produit;
        QString qte;
        Quantite quantite() const;
    };
    struct Refus {
        QString titre;
        QString message;
    };

    QList<StockProduit> produits;
    std::optional<ConfigCave> config;
    bool chargement = true;
    bool enregistrement = false;
    QString client;
    QList<Ligne> rendus, repris;
    QString mobile = QStringLiteral("0");
    QString carte = QStringLiteral("0");
    bool avecAvoir = false;

    // The loaded lists: one empty line on each side with the first product.
    void charger(const QList<StockProduit>& p, const std::optional<ConfigCave>& c);
    void ajouterLigne(QList<Ligne>& l);
    void retirerLigne(QList<Ligne>& l, qint64 cle);
    void changerProduit(QList<Ligne>& l, qint64 cle, qint64 produitId);
    Ligne* ligne(QList<Ligne>& l, qint64 cle);

    // The figures of the summary, read together at each change.
    struct Resume {
        Montant donnee;      // "Valeur rendue"
        Montant recue;       // "Valeur reprise"
        Montant difference;  // above 0: the customer pays; below: the shop owes
        Montant especes;
    };
    Resume resume() const { return {_valeurDonnee(), _valeurRecue(), _difference(), _especesVal()}; }

    bool mobileVisible() const { return !config || config->mobileMoneyActif; }
    bool carteVisible() const { return !config || config->carteActif; }
    bool confirmable() const;
    // The credit note counts only while the shop owes money.
    bool avoirRetenu() const { return avecAvoir && _difference() < Montant(); }
    // The split sent: empty when balanced or kept as a credit note.
    ReglementEchange reglementEnvoye() const;
    std::optional<Refus> refus() const;

    static QList<LigneEchangeProduit> pourService(const QList<Ligne>& l);
    EchangeProduitResultat resultat(const ResultatEchangeProduit& r) const;

    // For tests: the figures one by one.
    Montant _valeurRecue() const;
    Montant _difference() const { return _valeurRecue() - _valeurDonnee(); }
    Montant _especesVal() const;

private:
    Montant _valeurDonnee() const;
    Montant _montantARegler() const { return _difference().abs(); }
    Montant _mobileVal() const;
    Montant _carteVal() const;
    ReglementEchange _reglement() const;
};
