#pragma once
// Side panels of the preview: the outline (a node per page and per group value, a click goes
// there) and the page thumbnails (drawn only when they come into view, kept in a small cache).
// Both follow a TppViewer as its pages are laid out.

#include <QListView>
#include <QTreeWidget>
#include <vector>

namespace framework {

class TppViewer;
class TppThumbnailModel;

class TppOutlineTree : public QTreeWidget {
    Q_OBJECT
public:
    TppOutlineTree(TppViewer *viewer, QWidget *parent = nullptr);

    // Adds the outline entries the viewer has gained since the last call; starts over when the
    // viewer's outline shrank (a new run).
    void Refresh();
    // Goes to the node's page and position.
    void Activate(QTreeWidgetItem *item);
    // Follows the viewer's page: selects that page's node, unless the selected node (a group
    // the user clicked) already lies on it.
    void SelectCurrent();

private:
    TppViewer *m_viewer;
    size_t m_count = 0;
    std::vector<QTreeWidgetItem *> m_parents;    // the last node of each level
    std::vector<QTreeWidgetItem *> m_pageNodes;  // by 0-based page
};

class TppThumbnails : public QListView {
    Q_OBJECT
public:
    TppThumbnails(TppViewer *viewer, QWidget *parent = nullptr);

    void Refresh();              // page count changed
    void SelectCurrent();        // follows the viewer's page
    int Rendered() const;        // thumbnails drawn so far (each page at most once per size)

private:
    TppViewer *m_viewer;
    TppThumbnailModel *m_model;
};

}  // namespace framework
