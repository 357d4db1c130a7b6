// duZorderList: a window's controls in layers of equal zorder, from the highest zorder (painted
// last, hit first) to the lowest; duRedrawLayer: the same list without a root, built for one
// control repaint.
//
// Layers are kept in strictly descending zorder compared as unsigned 32-bit values; a zorder has
// at most one layer; within a layer controls keep insertion order; no layer is empty. The list
// does not follow later zorder changes: a control stays in the layer it was inserted into.
#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

class duPlugin;

class duZorderList {
public:
    duZorderList() = default;
    virtual ~duZorderList() = default;
    duZorderList(const duZorderList&) = delete;
    duZorderList& operator=(const duZorderList&) = delete;

    // Takes root as the list's root and inserts it and its whole subtree breadth-first (children
    // in child order).
    void Build(duPlugin* root);
    // Appends the control to the layer of its current zorder (made when missing).
    void Insert(duPlugin* plugin);
    // Removes the control from the layer of its current zorder, or from whichever layer holds it
    // when its zorder changed since insertion; 0 when it is in no layer.
    int Remove(duPlugin* plugin);
    bool Contains(duPlugin* plugin) const;

    duPlugin* GetRoot() const { return root_; }
    int GetLayerCount() const { return static_cast<int>(layers_.size()); }
    // Index 0 is the highest zorder.
    int GetLayerZorder(int index) const { return layers_[index].zorder; }
    const std::vector<duPlugin*>& GetLayer(int index) const { return layers_[index].plugins; }
    // Every control: layers from the highest, each layer from the last inserted to the first (the
    // order of name registration, OnCreate and teardown).
    std::vector<duPlugin*> TopDownOrder() const;

    // Where a control is painted: keys ascend in painting order (the lowest layer first, within a
    // layer the first inserted first). A paint that collects the controls by walking the control
    // tree sorts them by these keys instead of walking every layer.
    struct PaintKey {
        unsigned layer = 0;  // the zorder of the layer the control was inserted into
        uint64_t sequence = 0;
        bool operator<(const PaintKey& other) const
        {
            return layer != other.layer ? layer < other.layer : sequence < other.sequence;
        }
    };
    // False for a control that is in no layer.
    bool FindPaintKey(const duPlugin* plugin, PaintKey* key) const;

protected:
    struct Layer {
        int zorder;
        std::vector<duPlugin*> plugins;
    };
    std::deque<Layer> layers_;
    duPlugin* root_ = nullptr;

private:
    std::unordered_map<const duPlugin*, PaintKey> keys_;
    uint64_t nextSequence_ = 0;
};

class duRedrawLayer : public duZorderList {
public:
    duRedrawLayer() = default;
};
