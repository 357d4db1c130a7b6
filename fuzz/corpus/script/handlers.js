var count = 0;
winManager.DebugOutput("loaded " + winManager.GetSkinPath());
function update_window_close_btn_BtnClick(ctl, a, b) {
  try { ctl.SetText(new Array(300).join("x")); } catch (e) {}
  try { ctl.GetParent().SetPosWidth(2147483647); } catch (e) {}
  try { winManager.SetSkinWindowPos(ctl.GetHwnd(), 0, -1, -1, 0, 0, 4294967295); } catch (e) {}
  count++;
}
function update_window_download_layout_MouseIn(ctl, a, b) {
  try { ctl.SetStyle("missing_style"); } catch (e) {}
  try { resManager.DeleteResObj("logo", 1); } catch (e) {}
}
