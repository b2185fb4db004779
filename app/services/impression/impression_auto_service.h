#pragma once
// The post's automatic printer. While a user is signed in, a pass every 2 seconds prints the waiter
// orders whose slip is not printed yet and the pending jobs of the shared print queue, each
// document rebuilt from the database and printed on this post's printers: the tickets on the post's
// receipt printer object it is handed, the A4/A5 documents on the document printer its settings name.
// Three switches, kept in the post's preferences, turn the three streams (waiter slips, tickets, A4/A5
// documents) on and off.
//
// Passes of one post never overlap; nothing is reserved between posts, so two posts with the same
// switch on may both print a job (each marks it printed). The pass itself is synchronous
// (verifierMaintenant); the timer and the switches start it on a worker. `changed` is emitted at both
// edges of a pass and when a switch changes, possibly from a worker.

#include "core/utils/horloge.h"
#include "models/file_impression.h"
#include "models/recu_vente_data.h"
#include "models/vente_attente.h"
#include "platform/pdf/format_page.h"
#include "services/impression/ticket_printer_config.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class DatabaseService;
class FileImpressionService;
class ImprimanteTicket;
class ObservateurTicket;
class QTimer;
class SessionUtilisateur;
namespace tolvane {
class PdfPrintingPlugin;
}

class ImpressionAutoService : public QObject {
    Q_OBJECT
public:
    // The document printers a post prints with; tests give each post its own.
    struct Dependances {
        std::function<tolvane::PdfPrintingPlugin*()> impression;  // default: the registered plug-in
        int periodeMs = 2000;
    };

    static inline const QString kCleCommandesServeurs = QStringLiteral("tolvane_auto_commandes_serveurs");
    static inline const QString kCleTickets = QStringLiteral("tolvane_auto_tickets");
    static inline const QString kCleFactures = QStringLiteral("tolvane_auto_factures");

    // `imprimante`: the post's receipt printer, whose settings also name the document printer;
    // `horloge`: the time printed on the documents.
    ImpressionAutoService(const SessionUtilisateur& auth, DatabaseService& db, ImprimanteTicket& imprimante,
                          const Horloge& horloge, QObject* parent = nullptr);
    ImpressionAutoService(const SessionUtilisateur& auth, DatabaseService& db, ImprimanteTicket& imprimante,
                          const Horloge& horloge, Dependances d, QObject* parent = nullptr);
    ~ImpressionAutoService() override;

    bool autoCommandesServeurs() const { return autoCommandesServeurs_; }
    bool autoTickets() const { return autoTickets_; }
    bool autoFactures() const { return autoFactures_; }
    bool enCours() const { return enCours_; }
    bool demarre() const;

    // Reads the switches back, starts the timer and one pass, without waiting for it.
    void init();
    // Stops the timer; a running pass goes on to its end.
    void arreter();
    // Stops for good and waits for the pass under way: after it, no pass runs or starts, so the
    // session and the database it reads may go.
    void dispose();

    // One pass, returning when it is over (at once when one runs or the database is not connected).
    void verifierMaintenant();
    // Starts a pass on a worker without waiting.
    void lancerVerification();

    // Nothing on success, else the error text (also stored on the job). A job that fails on its own
    // document (gone from the database, or a ticket that cannot be built) the same way at
    // FileImpressionJob::kEchecsDocumentMax passes in a row is failed for good; `echecDefinitif` is
    // then set. A printer that does not answer or a passing database error never counts.
    std::optional<QString> imprimerJobFileImpression(const FileImpressionJob& job, bool marquerImprime,
                                                     bool* echecDefinitif = nullptr);
    // The page format is that of the document the builder makes; the printer is named exactly, or the
    // default one, or the first listed when the name is empty.
    std::optional<QString> imprimerPdfDirecte(const pdf::FormatPage& format, const QString& imprimante,
                                              const QString& libelle, const std::function<QByteArray()>& constructeur);
    static QString imprimanteTicketWindows(const TicketPrinterConfig& c);
    // False when the post has no ticket printer to print on: ticket printing off, or its road
    // without an address. Such a post takes no ticket jobs.
    static bool routeTicketConfiguree(const TicketPrinterConfig& c);

    std::optional<BonCommandeVenteData> construireBonCommande(const FileImpressionJob& job, const ConfigCave& boutique);
    BonCommandeVenteData construireDonneesCommandeServeur(const CommandeServeur& commande);
    // A slip whose ticket cannot be built the same way at kEchecsDocumentMax passes in a row is set
    // aside by this post's automatic printer (its reason logged), so the later slips print; a print
    // by hand still tries it.
    std::optional<QString> imprimerCommandeServeur(const CommandeServeur& commande);
    bool commandeEcartee(qint64 commandeId) const;
    // The document of a job as a preview or a print rebuilds it: the receipt data (invoice format
    // taken from the post for an invoice), or none with the missing-document text in `erreur`.
    std::optional<RecuVenteData> recuPourJob(const FileImpressionJob& job, QString* erreur);

    void setAutoCommandesServeurs(bool valeur);
    void setAutoTickets(bool valeur);
    void setAutoFactures(bool valeur);

    TicketPrinterConfig configPoste() const;
    const Horloge& horloge() const { return horloge_; }

Q_SIGNALS:
    void changed();

private:
    void definirEnCours(bool v);
    void changerInterrupteur(std::atomic<bool>& interrupteur, const QString& cle, bool valeur);
    void imprimerGroupe(const QStringList& types, const std::atomic<bool>& interrupteur);
    QList<CodePaiementMobile> codesActifs();
    // The steps of imprimerJobFileImpression: the job's document rebuilt (by family), then its outcome
    // stored on the job.
    struct DocumentJob;
    DocumentJob reconstruireDocument(const FileImpressionJob& job, const ConfigCave& boutique,
                                     const TicketPrinterConfig& c);
    void reconstruireAvoirBoisson(const FileImpressionJob& job, const ConfigCave& boutique, DocumentJob& d);
    void reconstruireArret(const FileImpressionJob& job, const ConfigCave& boutique, const TicketPrinterConfig& c,
                           DocumentJob& d);
    void reconstruireVente(const FileImpressionJob& job, const TicketPrinterConfig& c, DocumentJob& d);
    std::optional<QString> noterIssue(FileImpressionService& file, const FileImpressionJob& job, const DocumentJob& d,
                                      const ObservateurTicket& observateur, bool marquerImprime, bool* echecDefinitif);

    const SessionUtilisateur& auth_;
    DatabaseService& db_;
    ImprimanteTicket& imprimante_;
    const Horloge& horloge_;
    Dependances dep_;
    std::atomic<bool> autoCommandesServeurs_{true};
    std::atomic<bool> autoTickets_{true};
    std::atomic<bool> autoFactures_{true};
    std::atomic<bool> enCours_{false};
    std::atomic<bool> enFile_{false};
    // Waiter orders whose slip failed on the ticket itself: the reason and the passes in a row.
    mutable QMutex verrouEchecs_;
    QHash<qint64, std::pair<QString, int>> echecsCommandes_;
    QPointer<QTimer> minuterie_;
    // The passes started on the application's pool and not yet over; none starts once closed.
    std::mutex verrouPasses_;
    std::condition_variable finPasse_;
    int passesEnVol_ = 0;
    bool ferme_ = false;
};
