// The layered control lists of a window.
#include "window/du_zorder_list.h"

#include "window/du_plugin.h"

#include <algorithm>

// Adds root and each descendant breadth-first through Insert, so in every layer a parent comes
// before its children and paint sequences follow that order; layers already present are kept, not
// cleared.
void duZorderList::Build(duPlugin* root)
{
    root_ = root;
    if (!root)
        return;
    std::deque<duPlugin*> queue{root};
    while (!queue.empty()) {
        duPlugin* plugin = queue.front();
        queue.pop_front();
        Insert(plugin);
        for (duPlugin* child = plugin->GetFirstChild(); child; child = child->GetNextSibling())
            queue.push_back(child);
    }
}

void duZorderList::Insert(duPlugin* plugin)
{
    if (!plugin)
        return;
    const int zorder = plugin->GetZorder();
    // Skips each layer whose unsigned zorder is larger. With layers -1, 5, 0, a new zorder 3 stops
    // at 0, which differs, so a new layer goes in before it: -1, 5, 3, 0.
    auto layer = layers_.begin();
    // Descending by unsigned value: a negative zorder counts as a very high one.
    while (layer != layers_.end() && static_cast<unsigned>(layer->zorder) > static_cast<unsigned>(zorder))
        ++layer;
    if (layer != layers_.end() && layer->zorder == zorder)
        layer->plugins.push_back(plugin);
    else
        layers_.insert(layer, Layer{zorder, {plugin}});
    // The key takes the unsigned zorder, so keys order like the layers, plus a sequence that only
    // grows; a control inserted twice sits twice in its layer and keeps only the later key.
    PaintKey key;
    key.layer = static_cast<unsigned>(zorder);
    key.sequence = nextSequence_++;
    keys_[plugin] = key;
}

bool duZorderList::FindPaintKey(const duPlugin* plugin, PaintKey* key) const
{
    auto found = keys_.find(plugin);
    if (found == keys_.end())
        return false;
    *key = found->second;
    return true;
}

int duZorderList::Remove(duPlugin* plugin)
{
    if (!plugin)
        return 0;
    auto removeFrom = [this, plugin](std::deque<Layer>::iterator layer) {
        auto found = std::find(layer->plugins.begin(), layer->plugins.end(), plugin);
        if (found == layer->plugins.end())
            return false;
        layer->plugins.erase(found);
        // Erasing the emptied layer keeps every layer non-empty; the lambda returns straight
        // after, so the erased iterator is not touched again.
        if (layer->plugins.empty())
            layers_.erase(layer);
        keys_.erase(plugin);
        return true;
    };
    const int zorder = plugin->GetZorder();
    for (auto layer = layers_.begin(); layer != layers_.end(); ++layer) {
        if (layer->zorder == zorder)
            if (removeFrom(layer))
                return 1;
    }
    // The zorder changed after insertion: a pointer left behind in its old layer would outlive
    // the control.
    for (auto layer = layers_.begin(); layer != layers_.end(); ++layer) {
        if (removeFrom(layer))
            return 1;
    }
    return 0;
}

bool duZorderList::Contains(duPlugin* plugin) const
{
    for (const Layer& layer : layers_) {
        if (std::find(layer.plugins.begin(), layer.plugins.end(), plugin) != layer.plugins.end())
            return true;
    }
    return false;
}

std::vector<duPlugin*> duZorderList::TopDownOrder() const
{
    std::vector<duPlugin*> order;
    // Layers go highest first and each is reversed, so the top layer's last inserted control
    // leads.
    for (const Layer& layer : layers_)
        order.insert(order.end(), layer.plugins.rbegin(), layer.plugins.rend());
    return order;
}
