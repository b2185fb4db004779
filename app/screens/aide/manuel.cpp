/*
 * Holds the manual's text as Markdown constants, one per section, and puts them together into a
 * list of titled sections. The first section is a template: its two marks are replaced by
 * sentences built from the installation's initial sign-in name and password, escaped so that
 * Markdown shows them as typed. The other bodies are converted and passed on unchanged. The search
 * then runs over that finished list and answers with positions in it, so a result is valid only
 * for the list it was given.
 */
#include "screens/aide/manuel.h"

#include "platform/installation.h"

namespace {

// The constants are narrow strings with accented letters, so they are decoded explicitly as UTF-8;
// this file has to stay in that encoding or the accents come out wrong. Each call builds a new
// string and leaves the constant untouched.
QString md(const char* texte) { return QString::fromUtf8(texte); }

// "Première connexion" takes its two values from the installation; %IDENTIFIANT% and %MOTDEPASSE%
// are replaced before anything is shown or searched.
const char* const kPriseEnMain = R"md(### Première connexion

Au premier démarrage, TOLVANE affiche l'écran de connexion. %IDENTIFIANT%
%MOTDEPASSE%

Dès cette première connexion, TOLVANE demande de choisir un nouveau mot de
passe : l'écran **"Changer le mot de passe"** reste affiché tant que ce n'est
pas fait. Choisissez un mot de passe que vous seul connaissez ; le mot de
passe initial n'est plus accepté ensuite.

### Les rôles

Chaque compte a un rôle : **Administrateur** (accès complet), **Gérant**,
**Caissier**, **Comptable** et **Serveur**. Le rôle donne des droits par
défaut ; l'administrateur peut les affiner compte par compte dans
*Paramètres → Utilisateurs* (modules et actions permis). Les serveurs se
gèrent dans *Paramètres → Serveurs*.

### Rejoindre un poste déjà installé (jumelage)

Un nouveau poste de la boutique ne se connecte pas seul à la base : il
demande l'accès depuis l'écran de connexion avec **"Jumeler ce poste"**. Un
utilisateur qui a le droit de jumelage accepte la demande sur un poste déjà
en service. Tout est expliqué dans la section *Jumelage & connexion au
serveur*.
)md";

// This body and those below go through md() alone, so a %...% mark written in them would be shown
// as it stands. The "md" delimiter lets the text hold quotes and brackets freely, since the
// literal ends only at the bracket followed by md and a quote. The figures given here (6 digits,
// 30 minutes, 8 characters, 10 minutes, 10 seconds) are plain text, tied to no constant, and have
// to be edited by hand if the behaviour they describe changes.
const char* const kJumelage = R"md(### Jumeler un nouveau poste : la demande d'accès

Sur le poste à ajouter, depuis l'écran de connexion :

1. Touchez **"Jumeler ce poste"**.
2. Donnez un nom au poste (par exemple "Caisse bar" ou "Bureau").
3. Indiquez l'adresse du serveur : TOLVANE la cherche sur le réseau local,
   ou vous la scannez sous forme de code QR affiché par le serveur.
4. Touchez **"Demander l'accès"**. Un code de vérification de 6 chiffres
   s'affiche ; notez-le. Une demande non traitée expire au bout de 30 minutes.

### Accepter ou refuser une demande

Seuls les utilisateurs qui ont le droit de jumelage voient les demandes
arriver sur leur poste. Comparez le code de vérification affiché avec celui
du poste demandeur avant d'accepter : s'ils diffèrent, refusez. **"Plus
tard"** laisse la demande en attente sans y répondre.

### Ancienne méthode : code de jumelage

Un administrateur peut aussi générer un code de jumelage de 8 caractères
dans *Paramètres → Jumelage*. Il est valable 10 minutes et ne sert qu'une
fois : saisissez-le sur le nouveau poste.

### Serveur non connecté

Si le serveur ne répond pas, TOLVANE affiche "Serveur non connecté" et
réessaie automatiquement toutes les 10 secondes. **"Réessayer"** relance la
tentative tout de suite. Si l'adresse du serveur a changé, lancez la
recherche sur le réseau pour le retrouver.

### Identifiants refusés

Quand le serveur refuse les identifiants du poste (mot de passe de la base
changé, poste retiré), il faut jumeler le poste à nouveau.

### Copie de secours des mots de passe

Les identifiants de connexion du poste sont gardés chiffrés, avec une copie
de secours dans le Gestionnaire d'identification du système (le trousseau
de la session). Si la copie principale est perdue, TOLVANE la reprend de
cette copie sans nouveau jumelage.
)md";

// The line breaks inside a paragraph are there for the source's width: Markdown joins such lines
// when it draws them, and a blank line is what starts a new paragraph. The "### " subjects become
// headings, which the screen recognises by their level, so a subject written in bold alone would
// be styled as ordinary text.
const char* const kVente = R"md(### Vendre

Ouvrez *Gestion de Vente → Vendre*. Touchez les produits pour les ajouter au
panier, ou lisez leur code-barre avec la douchette. Les quantités se
modifient dans le panier ; les produits pesés prennent le poids de la
balance. Choisissez le client si la vente est à crédit, puis **"Encaisser"**
: saisissez le montant reçu, TOLVANE calcule la monnaie à rendre et imprime
le ticket de caisse. Le tiroir-caisse s'ouvre si l'imprimante le commande.
Une vente ne peut pas prendre plus que le stock de la boutique.

### Vendre sans encaisser & Ventes en attente

**"Mettre en attente"** garde le panier de côté pour servir un autre client ;
on le reprend plus tard depuis la liste des ventes en attente. **"Vendre
sans encaisser"** enregistre la commande et sort le stock, l'encaissement se
faisant ensuite à la caisse.

### Commandes non encaissées

*Gestion de Vente → Commandes non encaissées* liste les commandes
enregistrées et pas encore payées. Ouvrez-en une pour l'encaisser en totalité
ou en plusieurs paiements.

### Commande Serveur (côté serveur) & Commande Serveurs (impression)

Un serveur prend la commande d'une table sur son poste (*Commande Serveur*) ;
elle arrive à la caisse, qui l'encaisse. *Commande Serveurs* liste les
commandes des serveurs et permet d'en imprimer le bon pour le bar.

### Retour de produit

*Gestion de Vente → Retour de produit* : retrouvez la vente par son ticket,
choisissez les articles rendus et leur quantité. Le stock est remis en
boutique ; le client est remboursé ou reçoit un avoir.

### Compte Client

La fiche client montre le solde dû, l'historique des achats et des
paiements, et le plafond de crédit. Un paiement sur compte diminue le solde
et s'imprime sur un reçu.

### Gestion des dépenses

Les dépenses de caisse (achat de glace, transport…) se saisissent avec leur
motif et leur montant ; elles sortent de la caisse en cours et apparaissent
à l'arrêt de caisse.

### Avoirs clients (monnaie)

Quand la caisse n'a pas la monnaie, la somme due au client devient un avoir
en argent, à utiliser lors d'un prochain achat.

### Avoirs boissons (consignation)

Un client peut payer des boissons et les laisser en consigne : l'avoir
boissons garde les quantités dues, que l'on sert plus tard, en une ou
plusieurs fois.

### Journaux (Commande / Encaissement / Retours)

Les journaux listent, par période, les commandes, les encaissements et les
retours, avec leurs totaux. Chaque ligne se rouvre pour réimprimer son
ticket.

### Historique des mouvements client

Tous les mouvements d'un client (achats à crédit, paiements, avoirs) dans
l'ordre, avec le solde après chacun.

### Performance des clients

Le classement des clients par chiffre d'affaires et par fréquence d'achat sur
la période choisie.
)md";

// The text sets two operations apart: the order form leaves the stock alone, while recording a
// received order raises the stock and updates the supplier's balance together. Keep that
// distinction when rewording, as the two subjects have close names.
const char* const kFournisseur = R"md(### Compte Fournisseur

La fiche de chaque fournisseur : ses coordonnées, le solde qui lui est dû, les
emballages (casiers, bouteilles) qu'il vous a laissés et l'historique de ses
opérations.

### Faire un bon de commande

Préparez la liste des produits et quantités à commander, puis imprimez ou
envoyez le bon au fournisseur. Le bon ne touche pas au stock.

### Enregistrer une commande

À la réception, saisissez les produits reçus, leurs quantités et leurs prix
d'achat : le stock du dépôt ou de la boutique augmente et le solde du
fournisseur est mis à jour dans la même opération.

### Historique des commandes

Toutes les commandes reçues, avec leur détail. Une commande peut être
corrigée ou annulée : le stock et le compte du fournisseur sont remis en
conséquence.

### Historique des Versements

Les paiements faits aux fournisseurs, par date, avec leur mode de paiement.
)md";

// "Corrections" sends the reader to "Vérification et correction du stock", a subject of kCaisse,
// to keep the two apart. The reference is plain text, so renaming that subject means changing it
// here as well.
const char* const kStock = R"md(### Stock

*Stock & Inventaire → Stock* montre chaque produit avec son stock en boutique
et au dépôt, son prix et son seuil d'alerte. Un produit passe en alerte quand
son stock boutique atteint son seuil. Depuis cet écran on crée, modifie ou
supprime un produit, on gère les catégories, on transfère du dépôt vers la
boutique et on imprime la liste des produits.

### Retrait de produit défectueux

Un produit cassé ou périmé se retire du stock avec son motif. Le bouton
**"Scanner un code-barre"** retrouve le produit avec la caméra. Un retrait se
peut annuler depuis l'historique.

### Inventaire

Comptez les produits en rayon et saisissez les quantités trouvées. À la
clôture, TOLVANE corrige le stock et garde l'écart de chaque produit.

### Flux produits

Les entrées et sorties de chaque produit sur une période : ventes, retours,
commandes reçues, transferts, retraits de produits défectueux.

### Corrections

Les écarts de stock constatés par les inventaires. Attention : ce n'est pas
la *Vérification et correction du stock* de la caisse, qui se fait pendant
l'arrêt de caisse.

### Mouvements

Le journal de tous les mouvements de stock, produit par produit, avec leur
référence et l'utilisateur qui les a faits.

### Historique transferts

Les transferts du dépôt vers la boutique, avec leur détail ; un transfert
peut être annulé.
)md";

// The second subject's name is quoted by kStock. The last subject covers two histories under one
// heading, separated by a slash, so a search for either name finds this section.
const char* const kCaisse = R"md(### Arrêt de caisse

En fin de service, comptez l'argent de la caisse et saisissez-le : TOLVANE le
compare aux ventes, encaissements et dépenses enregistrés et affiche l'écart.
Pendant le comptage la caisse est verrouillée : aucune vente ne peut s'y
faire.

### Vérification et correction du stock

Pendant l'arrêt, vérifiez le stock de quelques produits et corrigez-le.
Seule la dernière correction peut être annulée.

### Bilan produits

Les quantités vendues, rendues et retirées comme produits défectueux pour
chaque produit sur la période, avec leur valeur.

### Versement bancaire

Le dépôt à la banque d'une partie de l'argent de la caisse : banque, montant
et référence du bordereau.

### Historique des arrêts / Historique des corrections de stock

Tous les arrêts de caisse passés avec leurs montants et leurs écarts, et
toutes les corrections de stock faites pendant ces arrêts.
)md";

// The rules told here are figures a user will check: advances capped by a percentage of the base
// salary, repayments taken from the oldest advance first, a warning allowed at 0. They are prose
// and compute nothing, so a change of rule in the payroll has to be carried over by hand.
const char* const kPersonnel = R"md(### Salariés

La fiche de chaque salarié : poste, date d'embauche, salaire de base.

### Avances sur salaire

Une avance se donne dans la limite d'un plafond, exprimé en pourcentage du
salaire de base. Le solde restant dû est toujours recalculé à partir des
avances et des remboursements.

### Remboursements

Un remboursement se répartit sur les avances en commençant par la plus
ancienne.

### Sanctions

Retenues et avertissements ; un avertissement peut avoir un montant de 0.

### Paiement des salaires

Pour le mois choisi, TOLVANE part du salaire de base, retire les avances à
rembourser et les sanctions, et enregistre le paiement.

### Paramètres de salaires

Le plafond des avances et les règles de calcul du mois.
)md";

// The literal opens directly on "### ", with no line break after the bracket, as the other bodies
// do, so the heading is the first block of the document. The search ignores case, so "kpi" finds
// the first subject.
const char* const kStatistiques = R"md(### KPIs

Les chiffres clés de la période choisie : chiffre d'affaires, nombre de
ventes, panier moyen et marge, comparés à la période précédente de même
durée.

### Revenus

L'évolution des recettes jour par jour ou mois par mois, en courbe ou en
tableau, avec le total de la période et la part payée à crédit.

### Top produits

Les produits les plus vendus, classés en quantité ou en valeur, pour repérer
les références à ne jamais laisser manquer et celles qui dorment en rayon.
)md";

// The path "Paramètres → Périphériques" names a subject of kParametres, and that subject refers
// back to this section by its title. The emphasis runs across a line break, which Markdown accepts
// inside one paragraph but not across a blank line.
const char* const kImpression = R"md(### Ticket de caisse (thermique)

TOLVANE imprime les tickets sur une imprimante thermique de 58 ou 80 mm,
reliée en USB, en réseau ou en Bluetooth. Réglez dans *Paramètres →
Périphériques* la largeur du papier, la taille du texte, le logo imprimé en
tête et l'ouverture du tiroir-caisse à chaque encaissement.

### Facture / reçu PDF (A4 ou A5)

Les factures et reçus se font en PDF au format A4 ou A5 : choisissez la
police, la taille du texte, les marges et le logo. Le PDF s'ouvre en aperçu
avant d'être imprimé ou enregistré.

### Afficheur de prix (accessoire optionnel)

Un afficheur client à deux lignes, relié par un port série, montre au client
l'article et le total pendant la vente.
)md";

// Two subjects warn of lost data, the restore and the clean-up; the import of an old base says
// instead that an incompatible file changes nothing. These are promises to the user, so the text
// must follow the real behaviour closely.
const char* const kDonnees = R"md(### Sauvegarde

Une sauvegarde enregistre toute la base dans un fichier du dossier des
sauvegardes. Faites-en une régulièrement ; TOLVANE en fait aussi une à la
déconnexion sur le poste serveur.

### Sauvegarde en ligne (Google Drive)

Les sauvegardes peuvent être copiées sur Google Drive. Un seul poste, désigné
comme poste maître, s'en charge pour toute la boutique.

### Restauration

Remet la base dans l'état d'une sauvegarde choisie. Toutes les données
enregistrées depuis sont perdues : à faire avec prudence.

### Export Excel / CSV

Exporte les ventes, le stock ou les clients vers un fichier Excel ou CSV.

### Import CSV

Importe des produits ou des clients depuis un fichier CSV, après un contrôle
des colonnes.

### Import TOLVANE

Reprend l'historique d'une ancienne base Access de TOLVANE. Le fichier est
d'abord analysé ; s'il est incompatible, l'import est bloqué et rien n'est
modifié.

### Nettoyage

Supprime les anciennes données d'une période choisie, après confirmation.
)md";

// The last subject quotes the title "Impression — tickets & factures" as sectionsManuel() spells
// it; change both together. "Jumelage" and "Serveurs" are also named as paths under "Paramètres"
// by earlier sections.
const char* const kParametres = R"md(### Boutique

Le nom, l'adresse, les téléphones et le logo de la boutique, repris sur les
tickets et les factures.

### Jumelage

Les postes jumelés, les demandes d'accès et le code de jumelage.

### Paramètres de vente

Les règles de la vente : vente à crédit, remises, impression automatique du
ticket.

### Paramètres de stock

Le seuil d'alerte par défaut et la vente sans stock.

### Emballages

Les casiers et bouteilles consignés et leur valeur.

### Utilisateurs

Les comptes, leur rôle et leurs droits ; un compte peut être désactivé.

### Serveurs

Les serveurs qui prennent les commandes en salle.

### Caisse de vente

Les caisses de la boutique et leur affectation aux utilisateurs.

### Périphériques

Imprimantes, tiroir, afficheur, balance et terminal de paiement : voir la
section *Impression — tickets & factures*.
)md";

}  // namespace

// Puts a backslash before each character that Markdown could read as markup, so "a_b*1" becomes
// "a\_b\*1" and is displayed as "a_b*1". Without it a password such as "x*y*z" would lose its
// asterisks on screen and the user would type the wrong one. Apply it once per value: a second
// pass escapes the backslashes of the first, and they would then be displayed.
QString echapperMarkdown(const QString& texte) {
    // The backslash is in the set itself, so one already present in the value is shown and does
    // not escape the character after it.
    static const QString speciaux = QStringLiteral("\\`*_{}[]()#+-.!<>|~");
    QString r;
    // Twice the length is the worst case, where each character needs a backslash, so the string
    // does not have to grow in the loop.
    r.reserve(texte.size() * 2);
    for (QChar c : texte) {
        if (speciaux.contains(c)) r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

// Reads the settings at each call and builds the list anew, so a caller that keeps the result
// keeps the values of that moment. Both values take part in the search, because they are in the
// body before the list is returned.
QList<ManuelSection> sectionsManuel() {
    // Trimmed so that a setting made of spaces counts as missing and gets the sentence that names
    // no account.
    const QString login = installation::valeur(QStringLiteral("login_initial")).trimmed();
    // Used exactly as it is returned, without trimming here: a space at either end of a password
    // would be part of it.
    const QString mdp = installation::motDePasseInitial();
    // A working copy: the constant keeps its marks, so the next call finds them again.
    QString priseEnMain = md(kPriseEnMain);
    // The two marks stand on neighbouring lines with no blank line between, so the sentences put
    // in their place read as one paragraph. The value is escaped before it goes between the bold
    // signs, which must stay active, and arg() does not look for further marks in the value it has
    // just inserted.
    priseEnMain.replace(QStringLiteral("%IDENTIFIANT%"),
                        login.isEmpty()
                            ? QStringLiteral("Connectez-vous avec l'identifiant de l'administrateur fourni "
                                             "par la personne qui a installé TOLVANE.")
                            : QStringLiteral("Connectez-vous avec l'identifiant **%1**.").arg(echapperMarkdown(login)));
    // Without the setting the placeholder account accepts no password at all: say so.
    priseEnMain.replace(QStringLiteral("%MOTDEPASSE%"),
                        mdp.isEmpty()
                            ? QStringLiteral("Le mot de passe initial n'est pas configuré sur ce poste : "
                                             "demandez-le à la personne qui a installé TOLVANE.")
                            : QStringLiteral("Le mot de passe initial est **%1**.").arg(echapperMarkdown(mdp)));
    // This order is the one displayed, and its positions are what filtrerManuel returns. The
    // screen builds its documents from the same list, so a section can be inserted anywhere here
    // without a change elsewhere. A title is passed on as plain text, not as Markdown, so it needs
    // no escaping.
    return {
        {QStringLiteral("Prise en main"), priseEnMain},
        {QStringLiteral("Jumelage & connexion au serveur"), md(kJumelage)},
        {QStringLiteral("Gestion de Vente"), md(kVente)},
        {QStringLiteral("Gestion Fournisseur"), md(kFournisseur)},
        {QStringLiteral("Stock & Inventaire"), md(kStock)},
        {QStringLiteral("Caisse"), md(kCaisse)},
        {QStringLiteral("Personnel"), md(kPersonnel)},
        {QStringLiteral("Statistiques"), md(kStatistiques)},
        {QStringLiteral("Impression — tickets & factures"), md(kImpression)},
        {QStringLiteral("Données & Sauvegarde"), md(kDonnees)},
        {QStringLiteral("Paramètres"), md(kParametres)},
    };
}

// Tests the sections one by one and keeps the positions, not copies, so the caller can find
// whatever else it stores per section. With the built-in manual, "jumelage" gives 0, 1 and 10: the
// first section mentions it, the second has it in its title and "Paramètres" has a subject of that
// name. No match gives an empty list.
QList<int> filtrerManuel(const QList<ManuelSection>& sections, const QString& recherche) {
    QList<int> r;
    // Trimming serves this test alone: three spaces keep the whole manual, whereas " stock" is
    // searched with its leading space.
    const bool tout = recherche.trimmed().isEmpty();
    // Lowered once, outside the loop; the title and the body are lowered in the loop, so neither
    // side's capitals count.
    const QString q = recherche.toLower();
    for (int i = 0; i < sections.size(); ++i)
        if (tout || sections[i].titre.toLower().contains(q) || sections[i].corps.toLower().contains(q)) r << i;
    return r;
}
