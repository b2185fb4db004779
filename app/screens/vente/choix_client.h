#pragma once
// The till's client choice: the accounts read when the till opens, the one chosen (an account sale),
// the search over them, and the walk-in's name and phone (a standard sale). No widget and no
// signal: the till's state joins it to the basket and the payment and tells the screen.

#include "models/client.h"
#include "platform/montant.h"

#include <QList>
#include <QString>

#include <optional>

class ChoixClient {
public:
    const QList<Client>& clients() const { return _clients; }
    void definirClients(QList<Client> clients) { _clients = std::move(clients); }
    const std::optional<Client>& choisi() const { return _clientSelectionne; }
    void choisir(const Client& c);
    void oublier() { _clientSelectionne.reset(); }
    // The chosen account alone, the search left as it is (tests arrange a sale with it).
    void _definirChoisi(std::optional<Client> c) { _clientSelectionne = std::move(c); }
    // A balance read again: the list's copy, and the chosen one when it is that client (true then).
    bool relu(const Client& lu);
    // The credit the chosen client holds (the opposite of a negative balance), 0 without.
    Montant credit() const;

    // The first eight accounts whose name (any case) or phone holds the search.
    QList<Client> filtres() const;
    const QString& recherche() const { return _rechercheClientController; }
    void definirRecherche(const QString& texte) { _rechercheClientController = texte; }

    const QString& nom() const { return _clientNomController; }
    const QString& telephone() const { return _clientTelController; }
    void definirNom(const QString& texte) { _clientNomController = texte; }
    void definirTelephone(const QString& texte) { _clientTelController = texte; }
    // A name left empty is the walk-in's again.
    void validerNom();
    // A name a credit sale may open an account for: not empty, not the walk-in's.
    bool nomPourCredit() const;
    // The phone without its grouping blanks.
    QString telephoneSansBlancs() const;

    // A new sale: no account chosen, and the fields of the mode in use emptied.
    void vider(bool modeStandard);
    // Another mode: no account chosen, every field emptied.
    void viderTout();

private:
    QList<Client> _clients;
    std::optional<Client> _clientSelectionne;
    QString _clientNomController = QStringLiteral("Ordinaire");
    QString _clientTelController;
    QString _rechercheClientController;
};
