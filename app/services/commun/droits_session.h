#pragma once
// The rights of the application, one list for the services that check them and for the permission
// catalogue of the screens (each value is the code stored in an account's permission list), and the
// checks that writes make themselves from the signed-in session, so a screen that forgets its own
// check still cannot write.

#include "platform/erreurs.h"
#include "services/commun/session_utilisateur.h"

#include <initializer_list>

class DroitRefuseException : public ErreurMetier {
public:
    using ErreurMetier::ErreurMetier;
};

enum class Droit : int {
    // Module 1, sale
    venteEncaisser = 101,
    journalCommandes = 102,
    // Offered by no editor: it only opens the sale module on its page still being built.
    ongletEnConstruction = 103,
    journalEncaissements = 115,
    annulerEncaissement = 116,
    retourProduit = 104,
    journalRetours = 105,
    annulerRetour = 117,
    depensesCaisse = 106,
    depensesComptables = 107,
    mouvementsClients = 108,
    performanceClients = 109,
    comptesClients = 110,
    avoirsClients = 111,
    avoirsBoissons = 112,
    presenceServeurs = 113,
    commandesNonEncaissees = 114,
    commandesServeurs = 118,
    fileImpression = 119,
    // Module 2, suppliers
    compteFournisseur = 201,
    nouveauFournisseur = 205,
    modifierFournisseur = 206,
    supprimerFournisseur = 207,
    bonCommande = 208,
    enregistrerCommande = 202,
    historiqueCommandes = 203,
    receptionnerCommande = 209,
    annulerCommande = 210,
    modifierCommande = 214,
    reprendreCommande = 211,
    imprimerCommandes = 212,
    versementsFournisseur = 204,
    imprimerVersements = 213,
    // Module 9, settings
    boutique = 901,
    boutiqueInformations = 929,
    boutiqueBanques = 930,
    jumelage = 907,
    parametresVente = 902,
    parametresStock = 908,
    emballages = 909,
    utilisateurs = 903,
    nouvelUtilisateur = 914,
    modifierUtilisateur = 915,
    supprimerUtilisateur = 916,
    serveurs = 910,
    caisses = 905,
    nouvelleCaisse = 917,
    modifierCaisse = 918,
    peripheriques = 904,
    imprimante = 923,
    tiroirCaisse = 924,
    afficheurPrix = 925,
    lecteurCodeBarres = 926,
    balance = 927,
    terminalPaiement = 928,
    // Module 10, stock
    stockActuel = 1001,
    nouveauProduit = 1008,
    modifierProduit = 1009,
    supprimerProduit = 1010,
    transfertMagasin = 1011,
    categories = 1012,
    imprimerListe = 1013,
    selectionMultiple = 1014,
    retraitDefectueux = 1002,
    inventaire = 1003,
    mouvements = 1004,
    fluxProduits = 1005,
    corrections = 1006,
    historiqueTransferts = 1007,
    // Module 11, register
    voirCaisse = 1101,
    arretCaisse = 1102,
    historiqueArrets = 1103,
    versementBancaire = 1104,
    bilanProduits = 1105,
    encaisserVentesEnAttente = 1106,
    correctionStockCaisse = 1107,
    historiqueCorrectionsStock = 1108,
    // Module 15, staff
    salaries = 1301,
    salariesCreer = 1307,
    salariesModifier = 1308,
    salariesActiver = 1309,
    avances = 1302,
    avancesCreer = 1310,
    avancesAnnuler = 1311,
    remboursements = 1303,
    remboursementCaisse = 1312,
    remboursementComptable = 1313,
    remboursementAnnuler = 1314,
    sanctions = 1305,
    sanctionsCreer = 1315,
    sanctionsModifier = 1316,
    sanctionsSupprimer = 1317,
    salaires = 1304,
    salairesCreer = 1318,
    salairesModifier = 1319,
    salairesSupprimer = 1320,
    parametresSalaires = 1306,
    // Module 12, data
    sauvegarde = 1201,
    restauration = 1205,
    exporter = 1202,
    importCsv = 1203,
    importTolvane = 1206,
    nettoyage = 1204,
};

// The code stored in permission lists.
constexpr int codeDroit(Droit d) { return static_cast<int>(d); }

namespace droits {

inline constexpr int kVenteEncaisser = codeDroit(Droit::venteEncaisser);
inline constexpr int kComptesClients = codeDroit(Droit::comptesClients);
inline constexpr int kAvoirsClients = codeDroit(Droit::avoirsClients);
inline constexpr int kEncaisserVentesEnAttente = codeDroit(Droit::encaisserVentesEnAttente);

// The signed-in user's id; throws DroitRefuseException when nobody is signed in or the sub-right is
// missing. `action` completes "Vous n'avez pas le droit …" ("d'enregistrer une vente").
inline qint64 exiger(const SessionUtilisateur& session, int sousDroit, const QString& action) {
    const auto id = session.userId();
    if (!id) throw DroitRefuseException(QStringLiteral("Aucun utilisateur connecté."));
    if (!session.hasSousAccess(sousDroit))
        throw DroitRefuseException(QStringLiteral("Vous n'avez pas le droit %1.").arg(action));
    return *id;
}
inline qint64 exiger(const SessionUtilisateur& session, Droit d, const QString& action) {
    return exiger(session, codeDroit(d), action);
}
// Without a session nobody is signed in.
inline qint64 exiger(const SessionUtilisateur* session, Droit d, const QString& action) {
    if (!session) throw DroitRefuseException(QStringLiteral("Aucun utilisateur connecté."));
    return exiger(*session, codeDroit(d), action);
}
// The signed-in user's id when they hold one of the rights; refused as the first one otherwise.
inline qint64 exigerUnDe(const SessionUtilisateur& session, std::initializer_list<Droit> droitsPossibles,
                         const QString& action) {
    for (Droit d : droitsPossibles)
        if (session.userId() && session.hasSousAccess(codeDroit(d))) return *session.userId();
    return exiger(session, *droitsPossibles.begin(), action);
}
// The signed-in user's id, whatever their rights: writes that only need to know who acts.
inline qint64 exigerConnecte(const SessionUtilisateur& session) {
    const auto id = session.userId();
    if (!id) throw DroitRefuseException(QStringLiteral("Aucun utilisateur connecté."));
    return *id;
}
// Whether that session holds the right (false without a session or a signed-in user).
inline bool possede(const SessionUtilisateur* session, Droit d) {
    return session && session->userId() && session->hasSousAccess(codeDroit(d));
}

// The support account (role "super_admin"), the only one allowed to delete data wholesale.
inline bool estSupport(const SessionUtilisateur& session) {
    return session.userId() && session.role().toLower() == QLatin1String("super_admin");
}
// Throws DroitRefuseException with `refus` unless the support account is signed in.
inline qint64 exigerSupport(const SessionUtilisateur& session, const QString& refus) {
    const auto id = session.userId();
    if (!id) throw DroitRefuseException(QStringLiteral("Aucun utilisateur connecté."));
    if (!estSupport(session)) throw DroitRefuseException(refus);
    return *id;
}

}  // namespace droits
