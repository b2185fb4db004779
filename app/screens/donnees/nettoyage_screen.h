#pragma once
// The support account's cleanup: the duplicates of the five tables a legacy import fills, removed
// card by card; one of these tables or any selection of the database's tables emptied after a typed
// name or a ticked acknowledgement, each emptying behind a safety backup. Other accounts see only a
// lock.

#include "screens/donnees/echanges_etat.h"
#include "services/donnees/nettoyage_service.h"

#include <QList>
#include <QSet>
#include <QWidget>

#include <memory>

class DatabaseService;
class DialogueSuperpose;
class QVBoxLayout;
class SauvegardeService;
class SessionUtilisateur;

class NettoyageScreen : public QWidget {
    Q_OBJECT
public:
    // `sauvegarde` may be null (a post without the dump tool): every emptying is then refused.
    NettoyageScreen(DatabaseService& db, const SessionUtilisateur& session, SauvegardeService* sauvegarde,
                    const QString& cle, QWidget* parent = nullptr);
    ~NettoyageScreen() override;

    bool accesAutorise() const { return acces_; }
    void analyser();
    void chargerTables();
    void nettoyerDoublons(const QString& table);
    // Opens the typed-name confirmation.
    DialogueSuperpose* viderTable(const QString& table);
    DialogueSuperpose* viderSelection();
    void basculerVidage(const QString& table);
    void basculerSelection(const QString& table);
    void toutCocher();
    void toutDecocher();

    const QList<DoublonRapport>& rapports() const { return rapports_; }
    const QList<TableInfo>& tables() const { return tables_; }
    const donnees::SelectionTables& selection() const { return selection_; }
    bool analyseEnCours() const { return analyseEnCours_; }
    bool listeEnCours() const { return listeEnCours_; }
    bool occupe(const QString& table) const { return occupees_.contains(table); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void reconstruire();
    QWidget* carte(const DoublonRapport& r);
    QWidget* listeTables();
    void snack(const QString& texte, bool erreur = false);
    void lancerVidageTable(const QString& table, const QString& libelle);
    void lancerVidageSelection(const QStringList& noms);

    std::shared_ptr<NettoyageService> service_;
    const SessionUtilisateur& session_;
    bool acces_;
    QVBoxLayout* colonne_ = nullptr;
    QList<DoublonRapport> rapports_;
    QList<TableInfo> tables_;
    bool analyseEnCours_ = true;
    bool listeEnCours_ = true;
    bool selectionEnCours_ = false;
    bool charge_ = false;
    QSet<QString> vidage_;
    QSet<QString> occupees_;
    donnees::SelectionTables selection_;
};
