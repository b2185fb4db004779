/*
 * Turns pending waiter slips and queued jobs into paper, one pass at a time, started by a timer,
 * by a switch turned on, or by a direct call. A pass goes through the slips, then the ticket jobs,
 * then the A4/A5 jobs; each job is rebuilt from its folio id, printed, and its outcome written
 * back to the queue. Failures of the document itself are kept apart from those of the printer or
 * the database, because only the former may set an item aside. The atomic flags and the count of
 * passes in flight are shared between the owner's thread and the workers; dispose must come before
 * the references held here go away.
 */
#include "services/impression/impression_auto_service.h"

#include "core/utils/police_pdf.h"
#include "platform/erreurs.h"
#include "platform/executeur.h"
#include "platform/journal.h"
#include "platform/plugins.h"
#include "platform/preferences.h"
#include "models/recu_vente_data.h"
#include "services/caisse/arret_caisse_document.h"
#include "services/avoirs_boissons/avoirs_boissons_service.h"
#include "services/retours/avoirs_service.h"
#include "services/retours/echanges_produits_service.h"
#include "services/retours/retour_produit_service.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/database_service.h"
#include "services/impression/file_impression_service.h"
#include "services/journaux/historique_vente_service.h"
#include "services/impression/imprimante_ticket.h"
#include "services/parametres/parametres_service.h"
#include "services/vente/recu_vente_pdf.h"
#include "services/commun/session_utilisateur.h"
#include "services/impression/ticket_printer_service.h"
#include "services/commandes/vente_en_attente_service.h"
#include "tolvane/pdf_printing.h"

#include <QTimer>

namespace impressionauto {

// The opening text must end inside an open parenthesis, which this closes: "Retour introuvable
// (N°" with id 42 gives "Retour introuvable (N°42)".
QString introuvable(const char* debut, qint64 id) { return QString::fromUtf8(debut) + QString::number(id) + u')'; }

}  // namespace impressionauto

ImpressionAutoService::ImpressionAutoService(const SessionUtilisateur& auth, DatabaseService& db,
                                             ImprimanteTicket& imprimante, const Horloge& horloge, QObject* parent)
    : ImpressionAutoService(auth, db, imprimante, horloge, Dependances{}, parent) {}

// The session, database, printer and clock are kept as references, so they must outlive this
// object or at least its dispose.
ImpressionAutoService::ImpressionAutoService(const SessionUtilisateur& auth, DatabaseService& db,
                                             ImprimanteTicket& imprimante, const Horloge& horloge, Dependances d,
                                             QObject* parent)
    : QObject(parent), auth_(auth), db_(db), imprimante_(imprimante), horloge_(horloge), dep_(std::move(d)) {
    // Tests dep_ and not d, which has just been moved from. The plug-in is looked up at each
    // print, not once here.
    if (!dep_.impression) dep_.impression = [] { return plugins::obtenir<tolvane::PdfPrintingPlugin>(); };
}

// Workers capture this, so the members may only be destroyed once the last pass in flight has
// ended.
ImpressionAutoService::~ImpressionAutoService() { dispose(); }

bool ImpressionAutoService::demarre() const { return minuterie_ && minuterie_->isActive(); }

TicketPrinterConfig ImpressionAutoService::configPoste() const { return imprimante_.config(); }

// May be called again after arreter, or while running, in which case the timer is replaced. After
// dispose it does nothing.
void ImpressionAutoService::init() {
    {
        // The lock is held for this test only: lancerVerification takes the same non-recursive
        // mutex further down and would deadlock if it were still held.
        std::lock_guard l(verrouPasses_);
        if (ferme_) return;
    }
    // The switches are read before the first pass is launched, so that pass already follows the
    // post's stored choices.
    autoCommandesServeurs_ = preferences::booleen(kCleCommandesServeurs, true);
    autoTickets_ = preferences::booleen(kCleTickets, true);
    autoFactures_ = preferences::booleen(kCleFactures, true);
    Q_EMIT changed();
    if (minuterie_) minuterie_->deleteLater();
    minuterie_ = new QTimer(this);
    connect(minuterie_, &QTimer::timeout, this, &ImpressionAutoService::lancerVerification);
    minuterie_->start(dep_.periodeMs);
    // The timer's first tick comes only after a full period (2000 ms by default), so one pass is
    // started right away.
    lancerVerification();
}

// Must run on the timer's own thread, as Qt does not allow a timer to be stopped from another one.
// Calling it twice is harmless, the pointer being null the second time.
void ImpressionAutoService::arreter() {
    if (minuterie_) {
        // deleteLater only takes effect back in the event loop; stopping first keeps the timer
        // from ticking until then.
        minuterie_->stop();
        minuterie_->deleteLater();
        minuterie_ = nullptr;
    }
}

// Must not be called from within a worker's pass: that pass is itself counted in passesEnVol_, so
// the wait would never end. A second call finds no timer and no pass, and returns at once.
void ImpressionAutoService::dispose() {
    arreter();
    std::unique_lock l(verrouPasses_);
    // Set under the same lock that lancerVerification holds to test it and count its pass. A
    // launch is therefore either refused or already counted when the wait begins.
    ferme_ = true;
    // The wait releases the lock while it sleeps, which lets the workers take it to lower the
    // count.
    finPasse_.wait(l, [this] { return passesEnVol_ == 0; });
}

void ImpressionAutoService::lancerVerification() {
    // One pass waiting at most: ticks during a long pass do not pile up.
    {
        std::lock_guard l(verrouPasses_);
        if (ferme_) return;
        // exchange sets the flag and tells whether it was already set, in one step. When a pass is
        // already queued the call returns before the count is raised, so nothing is left to be
        // lowered.
        if (enFile_.exchange(true)) return;
        // Counted here and not in the worker: a pass still waiting in the pool would otherwise be
        // unseen by dispose.
        ++passesEnVol_;
    }
    executeur::lancer("ImpressionAutoService.verifierMaintenant", [this] {
        // Cleared as the worker starts, not when it ends, so a switch turned on during a long pass
        // can still queue another one. If that one starts too early, verifierMaintenant returns at
        // once.
        enFile_ = false;
        try {
            verifierMaintenant();
        } catch (const std::exception& e) {
            journal::erreur("ImpressionAutoService.verifierMaintenant", e);
        } catch (...) {
            // Nothing may escape the worker before the count is lowered below, or dispose would
            // wait forever; hence the catch of all types.
            journal::erreur("ImpressionAutoService.verifierMaintenant", QStringLiteral("erreur inconnue"));
        }
        std::lock_guard l(verrouPasses_);
        --passesEnVol_;
        // Notified with the lock still held: dispose cannot wake and let the object be destroyed
        // before this worker has finished with the condition variable.
        finPasse_.notify_all();
    });
}

void ImpressionAutoService::definirEnCours(bool v) {
    // Stored before the signal, so a listener that reads enCours() on changed sees the new value.
    enCours_ = v;
    Q_EMIT changed();
}

void ImpressionAutoService::verifierMaintenant() {
    // Leaves before the flag is touched, so a disconnected post emits no changed at each tick.
    if (!db_.estConnecte()) return;
    bool attendu = false;
    // Test and set in one atomic step, so of two threads arriving together only one goes on. The
    // other returns before fin exists, and so cannot clear the flag of the pass under way.
    if (!enCours_.compare_exchange_strong(attendu, true)) return;
    Q_EMIT changed();
    // The destructor clears the flag on a normal end and on an exception alike; a flag left set
    // would block all later passes.
    struct Fin {
        ImpressionAutoService* s;
        ~Fin() { s->definirEnCours(false); }
    } fin{this};

    if (autoCommandesServeurs_) {
        VenteEnAttenteService ventes(db_, auth_);
        for (const CommandeServeur& c : ventes.getCommandesServeurAImprimer()) {
            // The switch is read again before each slip, so turning it off takes effect after the
            // slip being printed.
            if (!autoCommandesServeurs_) break;
            if (commandeEcartee(c.id)) continue;
            // A failure ends the slips for this pass, so a printer that does not answer is not
            // tried for each one. The exception is the failure that has just set its slip aside:
            // commandeEcartee is then true and the next slip gets its turn.
            if (imprimerCommandeServeur(c) && !commandeEcartee(c.id)) break;
        }
    }
    // A post without a ticket printer would only store its refusal on the oldest job at every pass.
    if (autoTickets_ && routeTicketConfiguree(imprimante_.config()))
        imprimerGroupe(FileImpressionJob::typesTickets(), autoTickets_);
    // No ticket route is needed here: these jobs go to the document printer, so a post without a
    // receipt printer still prints them.
    if (autoFactures_) imprimerGroupe(FileImpressionJob::typesDocuments(), autoFactures_);
}

// The switch is passed as a reference to the atomic, not as a copied bool, so that a change made
// during the loop is seen between two jobs. The list is read once; jobs queued meanwhile wait for
// the next pass.
void ImpressionAutoService::imprimerGroupe(const QStringList& types, const std::atomic<bool>& interrupteur) {
    FileImpressionService file(db_, auth_);
    for (const FileImpressionJob& job : file.getAImprimerAuto(types)) {
        if (!interrupteur) return;
        // The first failure ends the group for this pass, except a job failed for good by this one: it
        // no longer holds the group back.
        bool definitif = false;
        if (imprimerJobFileImpression(job, true, &definitif)) {
            // definitif starts false for each job, as the call only ever sets it to true. The job
            // just failed for good is left out of getAImprimerAuto from then on.
            if (definitif) continue;
            return;
        }
    }
}

// Any connection type other than usb and bluetooth is treated as wifi. Addresses are trimmed, so
// one made only of spaces counts as none.
bool ImpressionAutoService::routeTicketConfiguree(const TicketPrinterConfig& c) {
    if (!c.actif) return false;
    if (c.typeConnexion == u"usb") return !c.usbImprimante.trimmed().isEmpty();
    if (c.typeConnexion == u"bluetooth") return !c.bluetoothAdresse.trimmed().isEmpty();
    return !c.wifiIp.trimmed().isEmpty();
}

QString ImpressionAutoService::imprimanteTicketWindows(const TicketPrinterConfig& c) {
    return c.typeConnexion == u"usb" ? c.usbImprimante : QString();
}

QList<CodePaiementMobile> ImpressionAutoService::codesActifs() {
    QList<CodePaiementMobile> codes;
    for (const CodePaiementMobile& c : ParametresLecture(db_).getCodesPaiementMobile())
        if (c.actif) codes << c;
    return codes;
}

std::optional<BonCommandeVenteData> ImpressionAutoService::construireBonCommande(const FileImpressionJob& job,
                                                                                 const ConfigCave& boutique) {
    return HistoriqueVenteService(db_, horloge_)
        .getBonCommandePourReimpression(job.folioId, boutique, codesActifs(), auth_.userNomComplet());
}

BonCommandeVenteData ImpressionAutoService::construireDonneesCommandeServeur(const CommandeServeur& commande) {
    VenteEnAttenteService ventes(db_, auth_);
    BonCommandeVenteData b;
    b.id = commande.id;
    b.clientNom = commande.clientNom;
    b.createdAt = commande.createdAt;
    b.lignes = ventes.getLignesVente(commande.id);
    b.config = ParametresLecture(db_).getConfig();
    // The slip carries the login of the user signed in on this post, and the name of the order's
    // creator only when that login is empty.
    b.caissier = auth_.login().isEmpty() ? commande.creeParNom : auth_.login();
    if (!commande.serveurLogin.isEmpty()) b.serveurNom = commande.serveurLogin;
    b.codesPaiementMobile = codesActifs();
    return b;
}

// Counts the slip's own failures in memory, by order id. With reasons A, A, B the count goes 1, 2,
// 1; a success or a printer failure removes the entry, so the next failure starts again from 1.
std::optional<QString> ImpressionAutoService::imprimerCommandeServeur(const CommandeServeur& commande) {
    ObservateurTicket observateur;
    const ResultatImpression r =
        TicketPrinterService::imprimerBonCommandeVente(imprimante_, construireDonneesCommandeServeur(commande));
    // Taken only after the print, so that commandeEcartee is not held up while the printer works.
    QMutexLocker v(&verrouEchecs_);
    if (!r) {
        echecsCommandes_.remove(commande.id);
        // Released before the database write, which needs no protection here and may be slow.
        v.unlock();
        VenteEnAttenteService(db_, auth_).marquerCommandeImprimeeAuto(commande.id);
        return std::nullopt;
    }
    if (!observateur.ticketEnCause()) {
        echecsCommandes_.remove(commande.id);  // the printer's fault, not the slip's
        return r;
    }
    // operator[] creates a missing entry with an empty reason and 0 passes, so a first failure
    // gives 1 whatever its text.
    auto& [raison, passes] = echecsCommandes_[commande.id];
    passes = raison == *r ? passes + 1 : 1;
    raison = *r;
    // Equality, not >=, so the reason is logged once when the limit is reached and not again if
    // prints by hand go on failing the same way.
    if (passes == FileImpressionJob::kEchecsDocumentMax)
        journal::erreur("ImpressionAutoService.imprimerCommandeServeur",
                        QStringLiteral("bon de la commande N°%1 écarté : %2").arg(commande.id).arg(*r));
    return r;
}

// The counts live only in this object: a slip set aside is tried again once the service has been
// recreated.
bool ImpressionAutoService::commandeEcartee(qint64 commandeId) const {
    QMutexLocker v(&verrouEchecs_);
    const auto it = echecsCommandes_.constFind(commandeId);
    return it != echecsCommandes_.cend() && it->second >= FileImpressionJob::kEchecsDocumentMax;
}

// The receipt carries the shop's settings except for an invoice's format. `erreur` may be null
// when the caller does not need the text.
std::optional<RecuVenteData> ImpressionAutoService::recuPourJob(const FileImpressionJob& job, QString* erreur) {
    const ConfigCave boutique = ParametresLecture(db_).getConfig();
    auto recu =
        HistoriqueVenteService(db_, horloge_).getRecuPourReimpression(job.folioId, boutique, auth_.userNomComplet());
    if (!recu) {
        if (erreur) *erreur = impressionauto::introuvable("Vente introuvable (folio N°", job.folioId);
        return std::nullopt;
    }
    // A queued invoice follows the printing post's document format.
    if (job.estFacture()) recu->config.formatFacture = imprimante_.config().factureSecondaireFormat;
    return recu;
}

// What a queued job became: the ticket to print, the result of an A4/A5 document already sent to the
// document printer, or the text of a document that could not be found.
struct ImpressionAutoService::DocumentJob {
    std::optional<DocumentTicket> ticket;
    // A receipt or a return: printed by its named print rather than as a plain ticket.
    std::function<ResultatImpression()> imprimerNomme;
    // Empty means success or nothing printed yet; for a ticket it is filled in after the
    // rebuilding.
    ResultatImpression resultat;
    // When set, the three other members stay empty and nothing is printed.
    std::optional<QString> manquant;
};

// Reads the post's settings, rebuilds the document, prints it, then lets noterIssue store the
// outcome. An error while reading the settings or the document is stored with marquerErreur, so it
// does not bring the job closer to being failed for good.
std::optional<QString> ImpressionAutoService::imprimerJobFileImpression(const FileImpressionJob& job,
                                                                        bool marquerImprime, bool* echecDefinitif) {
    FileImpressionService file(db_, auth_);
    // Must exist before the rebuilding, not just before the print: A4/A5 documents are built and
    // printed inside reconstruireDocument, and a builder's failure is signalled there.
    ObservateurTicket observateur;
    const ConfigCave boutique = ParametresLecture(db_).getConfig();
    TicketPrinterConfig c;
    try {
        c = imprimante_.config();
    } catch (const std::exception& e) {
        journal::erreur("ImpressionAutoService.imprimerJobFileImpression", e);
        const QString message = texteErreur(e);
        file.marquerErreur(job.id, message);
        return message;
    }
    DocumentJob d;
    try {
        d = reconstruireDocument(job, boutique, c);
    } catch (const std::exception& e) {
        // A document that could not be read is not a document gone: the job waits, its failures
        // uncounted, for the next pass.
        journal::erreur("ImpressionAutoService.imprimerJobFileImpression", e);
        const QString message = QStringLiteral("Le document n'a pas pu être lu : nouvel essai au prochain passage.");
        file.marquerErreur(job.id, message);
        return message;
    }
    // At most one of the two is set. Neither is for a missing document or for an A4/A5 one, whose
    // result is already in d.resultat and must not be overwritten.
    if (d.imprimerNomme)
        d.resultat = d.imprimerNomme();
    else if (d.ticket)
        d.resultat = imprimante_.imprimer(*d.ticket);
    return noterIssue(file, job, d, observateur, marquerImprime, echecDefinitif);
}

// A roll ticket prints on the post's receipt printer once found; an A4/A5 document on the document
// printer here.
ImpressionAutoService::DocumentJob ImpressionAutoService::reconstruireDocument(const FileImpressionJob& job,
                                                                               const ConfigCave& boutique,
                                                                               const TicketPrinterConfig& c) {
    // The first family that matches wins, and a job that matches none is handled as a sale, so a
    // new kind of document needs its own branch before the last one.
    DocumentJob d;
    if (job.estBonCommande()) {
        if (auto bon = construireBonCommande(job, boutique))
            d.ticket.emplace(std::move(*bon));
        else
            d.manquant = impressionauto::introuvable("Bon de commande introuvable (N°", job.folioId);
    } else if (job.estAvoir()) {
        if (auto avoir = AvoirsService(db_, auth_, horloge_).getAvoirById(job.folioId))
            d.ticket.emplace(std::move(*avoir), boutique);
        else
            d.manquant = impressionauto::introuvable("Avoir introuvable (N°", job.folioId);
    } else if (job.estRetour()) {
        if (auto retour = RetourProduitService(db_, auth_, horloge_)
                              .getTicketPourReimpression(job.folioId, boutique, auth_.userNomComplet()))
            d.imprimerNomme = [this, r = std::move(*retour)] {
                // Runs after reconstruireDocument has returned, which is why the lambda owns the
                // return data instead of referring to a local.
                return TicketPrinterService::imprimerRetour(imprimante_, r);
            };
        else
            d.manquant = impressionauto::introuvable("Retour introuvable (N°", job.folioId);
    } else if (job.estEchange()) {
        if (auto echange = EchangesProduitsService(db_, auth_).getEchangePourTicket(job.folioId, boutique))
            d.ticket.emplace(std::move(*echange));
        else
            d.manquant = impressionauto::introuvable("Échange introuvable (N°", job.folioId);
    } else if (job.estAvoirBoisson()) {
        reconstruireAvoirBoisson(job, boutique, d);
    } else if (job.estArret()) {
        reconstruireArret(job, boutique, c, d);
    } else {
        reconstruireVente(job, c, d);
    }
    return d;
}

void ImpressionAutoService::reconstruireAvoirBoisson(const FileImpressionJob& job, const ConfigCave& boutique,
                                                     DocumentJob& d) {
    AvoirsBoissonsService consignations(db_, auth_, horloge_);
    if (job.estConsignation()) {
        if (auto c = consignations.getConsignationById(job.folioId))
            d.ticket.emplace(std::move(*c), boutique);
        else
            d.manquant = impressionauto::introuvable("Consignation introuvable (N°", job.folioId);
    } else if (job.estDeconsignation()) {
        if (auto r = consignations.getDeconsignationPourReimpression(job.folioId))
            d.ticket.emplace(std::move(*r), boutique);
        else
            d.manquant = impressionauto::introuvable("Déconsignation introuvable (N°", job.folioId);
    } else if (auto e = consignations.getEchangePourReimpression(job.folioId)) {
        // Reached by elimination: a job of this family that is neither a deposit nor its return is
        // looked up as an exchange.
        d.ticket.emplace(std::move(*e), boutique);
    } else {
        d.manquant = impressionauto::introuvable("Échange introuvable (N°", job.folioId);
    }
}

void ImpressionAutoService::reconstruireArret(const FileImpressionJob& job, const ConfigCave& boutique,
                                              const TicketPrinterConfig& c, DocumentJob& d) {
    // arret stays in scope in the next branch, so a single read serves both the roll ticket and
    // the A4/A5 document.
    if (auto arret = CaisseLecture(db_).getArretHistoriqueParId(job.folioId); arret && job.estArretTicket()) {
        d.ticket.emplace(arret_caisse_document::arretCaisseTicketDataFromHistorique(*arret), boutique);
    } else if (arret) {
        // The page size follows the shop's settings, while the printer comes from the post's.
        const bool a4 = arret_caisse_document::arretDocumentEnA4(boutique);
        d.resultat = imprimerPdfDirecte(
            a4 ? pdf::FormatPage::a4(pdf::Orientation::Portrait) : pdf::FormatPage::a5(pdf::Orientation::Portrait),
            c.factureSecondaireImprimante, QStringLiteral("Arrêt de caisse"),
            [a = *arret, boutique, a4, imprimeLe = horloge_.maintenant()] {
                return arret_caisse_document::buildArretCaissePdf(a, boutique, loadPdfFont({.bold = true}),
                                                                  loadPdfFont(), a4, imprimeLe);
            });
    } else {
        d.manquant = impressionauto::introuvable("Arrêt de caisse introuvable (N°", job.folioId);
    }
}

void ImpressionAutoService::reconstruireVente(const FileImpressionJob& job, const TicketPrinterConfig& c,
                                              DocumentJob& d) {
    QString texte;
    if (auto recu = recuPourJob(job, &texte)) {
        if (job.estFacture()) {
            // recuPourJob has already put the post's invoice format into the receipt, so the page
            // chosen here and the one laid out by genererRecuPdf start from the same data.
            const bool a5 = recuPdfEnA5(*recu);
            const RecuVenteData v = *recu;
            d.resultat = imprimerPdfDirecte(
                a5 ? pdf::FormatPage::a5(pdf::Orientation::Portrait, pdf::FormatPage::mm(20))
                   : pdf::FormatPage::a4(pdf::Orientation::Portrait, pdf::FormatPage::mm(20)),
                c.factureSecondaireImprimante, QStringLiteral("Facture"), [v] { return genererRecuPdf(v); });
        } else {
            d.imprimerNomme = [this, r = std::move(*recu)] {
                return TicketPrinterService::imprimerVente(imprimante_, r);
            };
        }
    } else {
        // recuPourJob fills the text whenever it returns none, so it is set here.
        d.manquant = texte;
    }
}

// Only the job's own fault counts towards failing it for good: a document the database no longer
// holds, or a ticket that cannot be built. The rebuilding services also answer none on a read
// error, so a missing document is checked before it counts.
std::optional<QString> ImpressionAutoService::noterIssue(FileImpressionService& file, const FileImpressionJob& job,
                                                         const DocumentJob& d, const ObservateurTicket& observateur,
                                                         bool marquerImprime, bool* echecDefinitif) {
    // Stores the failure by one of two roads: marquerErreur keeps the text only,
    // marquerEchecDocument also counts the pass.
    const auto noter = [&](const QString& texte, bool duDocument) {
        if (!duDocument) {
            file.marquerErreur(job.id, texte);
            return;
        }
        const std::optional<int> passes = file.marquerEchecDocument(job.id, texte);
        // A count that could not be written comes back as none and never declares the job failed
        // for good. >= also covers a job already past the limit that is printed again by hand.
        if (echecDefinitif && passes && *passes >= FileImpressionJob::kEchecsDocumentMax) *echecDefinitif = true;
    };
    if (d.manquant) {
        // Counts only on a definite "no". If the document does exist (its read failed), or if the
        // database did not answer, the text is stored but the pass is not counted.
        noter(*d.manquant, file.documentExiste(job) == std::optional<bool>(false));
        return d.manquant;
    }
    if (d.resultat) {
        noter(*d.resultat, observateur.ticketEnCause());
        return d.resultat;
    }
    // With marquerImprime false a successful print leaves the job pending, whereas failures are
    // stored in both cases.
    if (marquerImprime) file.marquerImprime(job.id);
    return std::nullopt;
}

// Returns its failures as text and stores nothing on a job, leaving that to the caller.
std::optional<QString> ImpressionAutoService::imprimerPdfDirecte(const pdf::FormatPage& format,
                                                                 const QString& imprimante, const QString& libelle,
                                                                 const std::function<QByteArray()>& constructeur) {
    (void)format;  // the builder lays the document out on its page; the printer keeps its own settings
    try {
        tolvane::PdfPrintingPlugin* p = dep_.impression();
        if (!p) return QStringLiteral("Aucune imprimante détectée sur ce poste");
        QString erreur;
        const QList<tolvane::PrinterInfo> liste = p->printers(&erreur);
        if (liste.isEmpty()) return QStringLiteral("Aucune imprimante détectée sur ce poste");
        QString choisie;
        if (!imprimante.isEmpty()) {
            for (const auto& i : liste)
                if (i.name == imprimante) {
                    choisie = i.name;
                    break;
                }
            // A named printer that is not listed is refused rather than replaced by the default
            // one, so a document does not come out on an unexpected printer.
            if (choisie.isEmpty())
                return QStringLiteral("Imprimante « ") + imprimante + QStringLiteral(" » introuvable");
        } else {
            // The first listed is only a fallback: with A and B listed and B the default, B is
            // chosen; with no default, A.
            choisie = liste.first().name;
            for (const auto& i : liste)
                if (i.isDefault) {
                    choisie = i.name;
                    break;
                }
        }
        QByteArray octets;
        try {
            octets = constructeur();
        } catch (...) {
            // Tells the observer that the document is at fault, then rethrows so the outer catch
            // logs it and makes the text. An exception from the print plug-in takes that outer
            // catch without this signal, and so does not count against the job.
            ObservateurTicket::signalerTicketEnCause();
            throw;
        }
        // The print system's refusal is reported: a job it did not take is not printed.
        if (!p->printPdf(choisie, octets, QStringLiteral("TOLVANE - ") + libelle, &erreur))
            return QStringLiteral("Erreur impression ") + libelle + QStringLiteral(" : ") + erreur;
        return std::nullopt;
    } catch (const std::exception& e) {
        journal::erreur("ImpressionAutoService.imprimerPdfDirecte", e);
        return QStringLiteral("Erreur impression ") + libelle + QStringLiteral(" : ") + texteErreur(e);
    }
}

// The value is set before the pass is launched, so that pass sees it. Turning a switch off
// launches nothing; a running pass notices it before its next item.
void ImpressionAutoService::changerInterrupteur(std::atomic<bool>& interrupteur, const QString& cle, bool valeur) {
    interrupteur = valeur;
    preferences::ecrire(cle, valeur);
    Q_EMIT changed();
    if (valeur) lancerVerification();
}

// Each setter must pair its flag with the key that init reads it from, or the choice would come
// back on another stream at the next start.
void ImpressionAutoService::setAutoCommandesServeurs(bool v) {
    changerInterrupteur(autoCommandesServeurs_, kCleCommandesServeurs, v);
}
void ImpressionAutoService::setAutoTickets(bool v) { changerInterrupteur(autoTickets_, kCleTickets, v); }
void ImpressionAutoService::setAutoFactures(bool v) { changerInterrupteur(autoFactures_, kCleFactures, v); }
