try { resManager.RenameResObj("default", 2, "default0"); } catch (e) {}
try { resManager.RenameResObj("default", 2, "default1"); } catch (e) {}
try { resManager.RenameResObj("default", 2, "default2"); } catch (e) {}
try { resManager.RenameResObj("default", 2, "default3"); } catch (e) {}
try { resManager.RenameResObj("default", 2, "default4"); } catch (e) {}
try { resManager.GetResObj("corner", 4).SetName(""); } catch (e) {}
function traymenu_window_exit_btn_MouseLDown(ctl, a, b) {
  try { ctl.GetPluginByName("exit_btn").SetVisible(0); } catch (e) {}
  try { winManager.RedrawPlugin(ctl); } catch (e) {}
}
