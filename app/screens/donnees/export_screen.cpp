/*
 * Shows one card per exportable list and runs each export as a background task. A click goes to
 * exporter, which picks the service call for the card's key, marks the key busy and launches the
 * job; the completion callback clears the mark and reports the outcome. The cards are disposable:
 * reconstruire recreates them when the period changes, and the lasting state sits in periode_ and
 * enCours_. Jobs are therefore tracked by key, not by card.
 */
#include "screens/donnees/export_screen.h"

#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/tache.h"
#include "screens/donnees/carte_action.h"
#include "screens/donnees/composants_donnees.h"
#include "screens/donnees/echanges_etat.h"
#include "screens/donnees/sauvegarde_etat.h"
#include "services/donnees/export_service.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

struct CarteExport {
    const char* cle;
    const char* titre;
    const char* description;
};
// The key ties a card to its branch in exporter, its busy mark and its object name. A new entry
// also needs a branch there, otherwise its button does nothing.
const CarteExport kCartesExport[] = {
    {"clients", "Clients", "Liste complète : coordonnées, solde, historique achats"},
    {"fournisseurs", "Fournisseurs", "Liste complète : coordonnées, solde crédit"},
    {"stock", "Stock — Produits", "Catalogue complet : prix, niveaux de stock, catégories"},
    {"ventes", "Historique des ventes", "Ventes par période : date, client, montant, mode paiement"},
    {"caisse", "Arrêts de caisse", "Historique complet des arrêts : espèces, mobile, écarts"},
};

// Label first, then the key that plageVentes understands.
const std::pair<const char*, const char*> kPeriodesExport[] = {
    {"Ce mois", "mois"}, {"Mois préc.", "precedent"}, {"Cette année", "annee"}, {"Tout", "tout"}};

}  // namespace

ExportScreen::ExportScreen(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge,
                           const QString& cle, const QString& dossier, QWidget* parent)
    : QWidget(parent),
      service_(std::make_shared<ExportService>(db, session, horloge, dossier)),
      horloge_(horloge),
      dossier_(service_->dossier()) {
    // dossier_ has been read back from the service rather than copied from the argument, so the
    // text and the folder button follow the folder the service settled on. This relies on service_
    // being declared before dossier_.
    setObjectName(QStringLiteral("ExportScreen"));
    setProperty("cle", cle);
    ouvrirDossier_ = [](const QString& d) {
        // The folder may not exist before a first export; mkpath creates it with its parents and
        // succeeds if it is already there.
        QDir().mkpath(d);
        QDesktopServices::openUrl(QUrl::fromLocalFile(d));
    };
    colonne_ = donnees::colonneDefilante(this);
    reconstruire();
}

ExportScreen::~ExportScreen() = default;

// Called from a chip's own tap handler, so the rebuild below discards the chip that started it.
// Running exports are not touched.
void ExportScreen::choisirPeriode(const QString& cle) {
    periode_ = cle;
    reconstruire();
}

void ExportScreen::reconstruire() {
    donnees::vider(colonne_);
    // The map holds plain pointers to cards that vider has just scheduled for deletion; they must
    // not be found again before the new ones are inserted.
    cartes_.clear();
    colonne_->addLayout(donnees::ligneTitre(this, icones::tableau, QStringLiteral("Export Excel / CSV")));
    auto* tete = new QHBoxLayout;
    auto* titre = new QLabel(QStringLiteral("Export CSV"), this);
    apparence::texte(titre, 17, 700);
    tete->addWidget(titre, 1);
    auto* ouvrir = new QPushButton(QStringLiteral("Ouvrir le dossier"), this);
    ouvrir->setObjectName(QStringLiteral("ouvrirDossier"));
    ouvrir->setProperty("variante", "texte");
    connect(ouvrir, &QPushButton::clicked, this, [this] {
        if (ouvrirDossier_) ouvrirDossier_(dossier_);
    });
    tete->addWidget(ouvrir);
    colonne_->addLayout(tete);
    colonne_->addWidget(donnees::texte(QStringLiteral("Les fichiers sont enregistrés dans %1%2 et s'ouvrent "
                                                      "directement dans Excel.")
                                           .arg(QDir::toNativeSeparators(dossier_), QDir::separator()),
                                       this, 13, apparence::Ton::secondaire));
    for (const CarteExport& c : kCartesExport) {
        const QString cle = QString::fromLatin1(c.cle);
        auto* carte =
            new donnees::CarteAction(icones::telecharger, QString::fromUtf8(c.titre), QString::fromUtf8(c.description),
                                     QStringLiteral("Exporter"), QStringLiteral("Export…"), this);
        carte->setObjectName(QStringLiteral("carte_") + cle);
        // A rebuild can happen during an export, so the new card takes its busy look from
        // enCours_.
        carte->definirEnCours(enCours_.contains(cle));
        connect(carte->bouton(), &QPushButton::clicked, this, [this, cle] { exporter(cle); });
        if (cle == u"ventes") {
            auto* ligne = new QHBoxLayout;
            ligne->setSpacing(8);
            ligne->addWidget(donnees::texte(QStringLiteral("Période : "), carte, 13, apparence::Ton::secondaire));
            for (const auto& [libelle, p] : kPeriodesExport) {
                const QString k = QString::fromLatin1(p);
                // The chip's look is settled here by comparing keys; another choice shows because
                // choisirPeriode rebuilds them all.
                auto* puce = new donnees::ChoixIntervalle(
                    QString::fromUtf8(libelle), k == periode_, [this, k] { choisirPeriode(k); }, carte);
                puce->setProperty("cle", k);
                ligne->addWidget(puce);
            }
            ligne->addStretch(1);
            carte->corps()->addSpacing(6);
            carte->corps()->addLayout(ligne);
        }
        cartes_.insert(cle, carte);
        colonne_->addWidget(carte);
    }
    colonne_->addStretch(1);
}

void ExportScreen::exporter(const QString& cle) {
    // One export at a time per key, including when called without the button; different keys may
    // run side by side.
    if (enCours_.contains(cle)) return;
    // Each job captures its own copy of this pointer instead of the screen, so the worker touches
    // no widget and keeps the service alive.
    std::shared_ptr<ExportService> s = service_;
    std::function<std::optional<QString>()> travail;
    if (cle == u"clients")
        travail = [s] { return s->exporterClients(); };
    else if (cle == u"fournisseurs")
        travail = [s] { return s->exporterFournisseurs(); };
    else if (cle == u"stock")
        travail = [s] { return s->exporterStock(); };
    else if (cle == u"caisse")
        travail = [s] { return s->exporterArretsCaisse(); };
    else if (cle == u"ventes") {
        // The dates are fixed at the click, before the job starts: choosing another period
        // afterwards does not alter an export already running.
        const donnees::PlageVentes p = donnees::plageVentes(periode_, horloge_.maintenant());
        travail = [s, p] { return s->exporterVentes(p.debut, p.fin); };
    } else {
        // An unknown key leaves before anything is marked busy, so no mark is left behind with no
        // job to clear it.
        return;
    }
    enCours_.insert(cle);
    if (auto* c = cartes_.value(cle)) c->definirEnCours(true);
    // The service outlives the screen's guard: an export left running finishes and keeps its file.
    tache::lancer(this, std::move(travail), [this, cle](tache::Issue<std::optional<QString>> r) {
        enCours_.remove(cle);
        // Looks the card up again by key, because a change of period during the export may have
        // replaced the one that was clicked.
        if (auto* c = cartes_.value(cle)) c->definirEnCours(false);
        // Two outcomes count as failure: the task itself failed, or it ran to its end and returned
        // no path. Past this test, the double dereference below is valid.
        if (!r.ok() || !r->has_value()) {
            BarreMessage::afficher(this, tache::texteEchec(r, QStringLiteral("Erreur lors de l'export")),
                                   BarreMessage::Genre::erreur, 4000);
            return;
        }
        // Only the file's name is shown, not its whole path; the action below opens the folder
        // that contains it.
        auto* barre = BarreMessage::afficher(this, QStringLiteral("Export réussi : ") + donnees::nomFichier(**r),
                                             BarreMessage::Genre::succes, 6000);
        barre->ajouterAction(QStringLiteral("Fermer"), {});
        barre->ajouterAction(QStringLiteral("Ouvrir le dossier"), [this] {
            if (ouvrirDossier_) ouvrirDossier_(dossier_);
        });
    });
}
