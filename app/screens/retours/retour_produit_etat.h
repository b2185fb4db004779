#pragma once
// The rules of the return screen, without a window: the lists loaded at opening, the catalogue and
// client filters, the quick entry, the basket (one line per product, every quantity above 0), the
// waiter, date, refund mode and notes, the checks before a save and the reset after it. The screen
// shows it and forwards what the cashier does; tests drive it alone.

#include "models/client.h"
#include "models/parametres.h"
#include "models/recu_vente_data.h"
#include "models/stock.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace retoursecran {
// "1 234,5": at most two decimals.
QString nfQ(Quantite q);
// A quantity typed in a basket field, read by `lireQuantiteSaisie`; 0 when unreadable.
Quantite lireQuantitePanier(const QString& texte);
}  // namespace retoursecran

class RetourProduitEtat {
public:
    explicit RetourProduitEtat(const QDateTime& maintenant) : date(maintenant) {}

    QList<StockProduit> produits;
    QList<Client> clients;
    QList<Utilisateur> serveurs;  // every active waiter
    QSet<qint64> presents;        // the waiters present today
    bool chargement = true;
    bool enregistrement = false;

    QString rechercheCatalogue;
    std::optional<StockProduit> produitSelectionne;
    QString prixSaisie;
    QString qteSaisie = QStringLiteral("1");

    QList<LigneRetour> panier;
    QHash<qint64, QString> textesQte;  // the quantity field of each basket line, by product id

    std::optional<Client> client;
    QString rechercheClient;
    std::optional<qint64> serveurId;
    QDateTime date;
    QString mode = QStringLiteral("especes");
    QString notes;

    // The catalogue and the clients the searches leave, in the loaded order.
    QList<StockProduit> produitsAffiches() const { return _produitsFiltres(); }
    QList<Client> clientsAffiches() const { return _clientsFiltres(); }
    // The waiters the list offers after "—": those present today, in the loaded order.
    QList<Utilisateur> serveursOfferts() const;
    // The chosen waiter's login; empty without one.
    QString serveurNom() const { return _serveurNomPour(); }

    // The product of that row of the shown catalogue goes into the quick entry; false when there is none.
    bool choisirProduit(int rang);
    // The quick entry's quantity and price as read, and their amount.
    Quantite qteLue() const;
    Montant prixLu() const;
    Montant montantSaisie() const { return prixLu() * qteLue(); }
    enum class Ajout { aucunProduit, quantiteInvalide, ajoute };
    Ajout ajouter() { return _ajouterLigne(); }
    // A value of 0 or below removes the line.
    void changerQuantite(qint64 produitId, Quantite q) { _setPanierQte(produitId, q); }
    void retirer(qint64 produitId) { _retirerDuPanier(produitId); }
    // The row's price field: an empty field keeps the price.
    void definirPrixLigne(qint64 produitId, const QString& texte);
    int rang(qint64 produitId) const;
    Montant total() const { return _totalMontant(); }

    // The client field's text changed: a chosen client whose name no longer matches is dropped. True
    // when the floating list should stand open.
    bool saisirClient(const QString& texte);
    void choisirClient(const Client& c);
    void effacerClient();

    // The refusal of "Valider le retour", empty when it may save.
    QString refusValidation() const;
    // The name printed on the ticket.
    QString clientNomTicket() const;
    // Everything but the waiter and the catalogue search goes back to its opening value.
    void recommencer(const QDateTime& maintenant) { _reset(maintenant); }

    // For tests: the rules under their own names, driven without the screen.
    QList<StockProduit> _produitsFiltres() const;
    QList<Client> _clientsFiltres() const;
    QString _serveurNomPour() const;
    void _selectionnerProduit(const StockProduit& p);
    Ajout _ajouterLigne();
    void _setPanierQte(qint64 produitId, Quantite q);
    void _retirerDuPanier(qint64 produitId);
    Montant _totalMontant() const;
    void _reset(const QDateTime& maintenant);
};
