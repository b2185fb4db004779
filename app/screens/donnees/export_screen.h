#pragma once
// The CSV export: one card per list, the sales card with its period, several exports at once (each
// card's button busy while its own runs), and the outcome in the bar at the bottom.

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DatabaseService;
class ExportService;
class Horloge;
class QVBoxLayout;
class SessionUtilisateur;

namespace donnees {
class CarteAction;
}

class ExportScreen : public QWidget {
    Q_OBJECT
public:
    // `dossier`: where the files go; empty: the post's export folder.
    ExportScreen(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge, const QString& cle,
                 const QString& dossier = {}, QWidget* parent = nullptr);
    ~ExportScreen() override;

    const QString& periode() const { return periode_; }
    void choisirPeriode(const QString& cle);
    bool enCours(const QString& cle) const { return enCours_.contains(cle); }
    // Runs the card's export ("clients", "fournisseurs", "stock", "ventes", "caisse").
    void exporter(const QString& cle);
    // Opens the export folder on the desktop; tests replace it.
    void definirOuvreurDossier(std::function<void(const QString&)> f) { ouvrirDossier_ = std::move(f); }

private:
    void reconstruire();

    std::shared_ptr<ExportService> service_;
    const Horloge& horloge_;
    QString dossier_;
    QVBoxLayout* colonne_ = nullptr;
    QString periode_ = QStringLiteral("mois");
    QSet<QString> enCours_;
    QHash<QString, donnees::CarteAction*> cartes_;
    std::function<void(const QString&)> ouvrirDossier_;
};
