#pragma once
// The legacy database import. `analyser` reads the old program's Access file through the helper
// program `tolvane-orvik` (started with an argument list, never a shell; the file's password goes on
// its standard input only) and counts what each of the 19 phases would handle. `importer` moves the
// analysed data into the shop's database on a connection of its own, inside one transaction: a run
// that ends is committed, a run that fails is rolled back, a cancelled run waits for keep
// (`finaliserGarder`) or discard (`finaliserSupprimer`).
//
// Every call blocks its thread: screens call it through the task helper. `demanderAnnulation` and
// `abandonner` may come from any thread while a run goes on.

#include "services/commun/import_result.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class DatabaseService;
class MysqlConnexion;
class SessionUtilisateur;
class SqlExecuteur;

struct OrvikAnalyse {
    int nbFamilles = 0;
    int nbProduits = 0;
    int nbClients = 0;
    int nbFournisseurs = 0;
    int nbCreditsClients = 0;
    int nbCreditsFournisseurs = 0;
    int nbAvoirs = 0;
    int nbDepenses = 0;
    int nbRetraitsDefectueux = 0;
    int nbCommandesFournisseur = 0;
    int nbCorrections = 0;
    int nbVentes = 0;
    int nbRemboursementsClients = 0;
    int nbRemboursementsFournisseurs = 0;
    int nbArrets = 0;
    int nbConsignations = 0;
    int nbServeurs = 0;
    int nbPersonnel = 0;
    int nbUtilisateurs = 0;
    QJsonObject donnees;
};

// Exactly one of the two is set.
struct ResultatAnalyse {
    std::optional<OrvikAnalyse> analyse;
    std::optional<QString> erreur;
};

// The 19 phase switches, in the order of the tab's rows; a run executes the phases in its own order.
struct OrvikImportOptions {
    bool categories = true;
    bool produits = true;
    bool clients = true;
    bool fournisseurs = true;
    bool creditsClients = true;
    bool creditsFournisseurs = true;
    bool avoirs = true;
    bool depenses = true;
    bool retraitsDefectueux = true;
    bool commandesFournisseur = true;
    bool correctionsStock = true;
    bool historiqueVentes = true;
    bool remboursementsClients = true;
    bool remboursementsFournisseurs = true;
    bool arretsCaisse = true;
    bool consignations = true;
    bool serveurs = true;
    bool personnel = true;
    bool utilisateurs = true;

    static OrvikImportOptions tous(bool valeur);
    bool toutCoche() const;
};

struct OrvikImportResult {
    QList<std::pair<QString, ImportResult>> parPhase;  // in the order the phases ran
    std::optional<QString> erreur;
    bool annule = false;  // cancelled, its transaction still open
    int totalInseres() const;
    int totalIgnores() const;
};

// One phase as the run and the tab know it.
struct PhaseOrvik {
    QString libelle;
    bool OrvikImportOptions::*option;
};
// The 19 phases in the order a run executes them.
const QList<PhaseOrvik>& phasesOrvik();

class OrvikImportService {
public:
    // (phase label, rows done, rows in total); called on the run's thread.
    using Progression = std::function<void(const QString&, int, int)>;

    // The helper beside the program, and the file that holds the legacy password (Base64).
    static QString assistantParDefaut();
    static QString fichierMotDePasseParDefaut();
    // Stores the legacy password's Base64 text, readable by this user only.
    static void enregistrerMotDePasse(const QString& base64, const QString& fichier = fichierMotDePasseParDefaut());

    OrvikImportService(DatabaseService& db, const SessionUtilisateur& session, QString assistant = assistantParDefaut(),
                       QString fichierMotDePasse = fichierMotDePasseParDefaut());
    ~OrvikImportService();
    OrvikImportService(const OrvikImportService&) = delete;
    OrvikImportService& operator=(const OrvikImportService&) = delete;

    // Never throws: every failure of the helper, the process or the document becomes `erreur`. A helper
    // still reading after the time limit (a damaged or crafted file) is stopped and said so.
    ResultatAnalyse analyser(const QString& chemin);
    // The helper's time limit (10 minutes).
    void _definirDelaiLecteur(std::chrono::milliseconds delai) { _delaiLecteur = delai; }
    // The most the reader's document may weigh (512 MB); a reader that writes more is stopped.
    void _definirSortieLecteurMax(qint64 octets) { _sortieLecteurMax = octets; }

    // Throws DroitRefuseException without the import right; every other failure is the result's erreur.
    OrvikImportResult importer(const QJsonObject& donnees, const OrvikImportOptions& options,
                               const Progression& progression = {});
    void demanderAnnulation() { _annulationDemandee = true; }
    // Commits (keeps) or rolls back (discards) a cancelled run; nothing without one. A failure of the
    // statement still closes the connection and is thrown.
    void finaliserGarder();
    void finaliserSupprimer();
    // The tab goes away: a run in progress is cancelled and rolled back as soon as it returns; a run
    // waiting for its answer is rolled back now.
    void abandonner();
    bool connexionOuverte() const;

    // Conversion helpers shared by the phases.
    static QJsonArray _toList(const QJsonValue& v);
    static int _len(const QJsonValue& v) { return int(_toList(v).size()); }
    static double _dbl(const QJsonValue& v);
    static QString _str(const QJsonValue& v);
    static std::optional<QString> _parseDateUS(const QString& texte);
    static std::optional<QString> _parseDateHeureUS(const QString& date, const QString& heure);
    static QString _slugLogin(const QString& texte);
    static std::pair<QString, QString> _splitNomPrenoms(const QString& nomComplet);
    static OrvikAnalyse compter(const QJsonObject& donnees);

private:
    struct Contexte;
    struct ImportVentes;
    void finaliser(const char* instruction);
    // The steps of a run, in its order.
    void _commencer();
    bool _ouvrirConnexion(OrvikImportResult& r);
    void _executerPhases(Contexte& ctx, const QJsonObject& d, const OrvikImportOptions& options, OrvikImportResult& r);
    void _terminer(MysqlConnexion& c, OrvikImportResult& r);
    // Rolls the failed run back, frees the import lock and the link, and says why in `r`.
    void _annulerApresEchec(const std::exception& e, OrvikImportResult& r);
    QString motDePasse() const;

    bool _tableVide(Contexte& c, const QString& cible);
    std::optional<qint64> _produitIdParNom(Contexte& c, const QString& nom);
    std::optional<qint64> _clientIdSiExiste(Contexte& c, const QString& nom);
    qint64 _obtenirOuCreerClient(Contexte& c, const QString& nom);
    qint64 _obtenirOuCreerFournisseur(Contexte& c, const QString& nom);
    std::optional<qint64> _caisseIdParNom(Contexte& c, const QString& nom);
    QString _loginDisponible(Contexte& c, const QString& voulu);

    ImportResult phaseCategories(Contexte& c, const QJsonValue& familles);
    ImportResult phaseFournisseurs(Contexte& c, const QJsonValue& v);
    ImportResult phaseClients(Contexte& c, const QJsonValue& v);
    ImportResult phaseProduits(Contexte& c, const QJsonValue& v);
    ImportResult phaseCreditsClients(Contexte& c, const QJsonValue& v);
    ImportResult phaseCreditsFournisseurs(Contexte& c, const QJsonValue& v);
    ImportResult phaseAvoirs(Contexte& c, const QJsonValue& v);
    ImportResult phaseDepenses(Contexte& c, const QJsonValue& caisse, const QJsonValue& comptables);
    ImportResult phaseRetraitsDefectueux(Contexte& c, const QJsonValue& entetes, const QJsonValue& lignes);
    ImportResult phaseCommandesFournisseur(Contexte& c, const QJsonValue& entetes, const QJsonValue& lignes);
    ImportResult phaseCorrectionsStock(Contexte& c, const QJsonValue& entetes, const QJsonValue& lignes);
    ImportResult phaseHistoriqueVentes(Contexte& c, const QJsonValue& entetes, const QJsonValue& lignes);
    ImportResult phaseRemboursementsClients(Contexte& c, const QJsonValue& v);
    ImportResult phaseRemboursementsFournisseurs(Contexte& c, const QJsonValue& v);
    ImportResult phaseArretsCaisse(Contexte& c, const QJsonValue& v);
    ImportResult phaseServeurs(Contexte& c, const QJsonValue& v);
    ImportResult phasePersonnel(Contexte& c, const QJsonValue& v);
    ImportResult phaseUtilisateurs(Contexte& c, const QJsonValue& v, const QJsonValue& niveaux);
    ImportResult phaseConsignations(Contexte& c, const QJsonValue& entetes, const QJsonValue& lignes,
                                    const QJsonValue& actives, const QJsonValue& deconsignations);
    void _ajouterConsignation(Contexte& c, const QJsonValue& h, const QString& ref, const QList<QJsonValue>& lignes,
                              bool tenue, const std::optional<QJsonValue>& retrait);
    void _ajouterLigneConsignation(Contexte& c, const QJsonValue& l, qint64 cons, const std::optional<QString>& date,
                                   bool tenue, const std::optional<QString>& agent,
                                   const std::optional<QString>& dateRetrait);

    DatabaseService& _db;
    const SessionUtilisateur& _session;
    QString _assistant;
    std::chrono::milliseconds _delaiLecteur = std::chrono::minutes(10);
    qint64 _sortieLecteurMax = 512LL * 1024 * 1024;
    QString _fichierMotDePasse;

    // Name caches, emptied at the start of every run.
    QHash<QString, std::optional<qint64>> _cacheProduits;
    QHash<QString, std::optional<qint64>> _cacheClientsExistants;
    QHash<QString, qint64> _cacheClients;
    QHash<QString, qint64> _cacheFournisseurs;
    QHash<QString, std::optional<qint64>> _cacheCaisses;

    mutable std::mutex _mutex;  // guards _connexion and the run's state below
    std::unique_ptr<MysqlConnexion> _connexion;
    bool _enCours = false;
    std::atomic<bool> _annulationDemandee{false};
    std::atomic<bool> _abandon{false};
};
