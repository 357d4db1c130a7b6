for (var i = 0; i < 5; ++i) { try { resManager.RenameResObj("default", 2, "default" + i); } catch (e) {} }
try { resManager.GetResObj("corner", 4).SetName(""); } catch (e) {}
function traymenu_window_exit_btn_MouseLDown(ctl, a, b) {
  try { ctl.GetPluginByName("exit_btn").SetVisible(0); } catch (e) {}
  try { winManager.RedrawPlugin(ctl); } catch (e) {}
}
