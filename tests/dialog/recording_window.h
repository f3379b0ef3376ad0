#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialog/main_dialog.h"
#include "dialog/resource.h"
#include "recording_view.h"
#include "tavrin/canvas.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"
#include "test_support.h"

// The main window's behaviour on a recording view, initialised as the window
// is before it is first shown, and the user's steps on it.
class RecordingWindow {
 public:
  RecordingWindow() { initialised = dialog.OnInitDialog(); }

  // Open, the file dialog answering `path`.
  void Open(const std::string& path) {
    view.openAnswers.push_back(path);
    dialog.OnCommand(IDC_OPEN);
  }
  // The spectrum of one peak (PeakCounts over 1800 s) written as a.dat in
  // `dir`, then opened.
  void OpenPeak(const TempDir& dir) {
    WriteBytes(dir / "a.dat", SpectrumFile(1800, PeakCounts));
    Open(dir / "a.dat");
  }
  // A cursor step: the slider moves, then paints.
  void Move(int slider, std::int32_t position) {
    view.MoveSlider(slider, position);
    dialog.OnNotifyCustomDraw(slider);
  }
  // The graph menu's Energy Calibration, these three typed and OK; all
  // three empty remove it.
  void Calibrate(const std::string& a0, const std::string& a1, const std::string& a2) {
    view.boxAnswers.push_back({{{IDC_CALIBRATION_A0, a0}, {IDC_CALIBRATION_A1, a1}, {IDC_CALIBRATION_A2, a2}}});
    dialog.OnCommand(ID_GRAPH_ENERGY_CALIBRATION);
  }

  // What the renderer draws for the loaded spectrum, the controls as they
  // stand, the scale and the channels shown.
  tavrin::Canvas ExpectedCanvas(bool logarithmic = false, const tavrin::ChannelRange& range = {}) const {
    tavrin::GraphOptions options;
    options.grid = view.IsChecked(IDC_SHOW_GRID);
    options.ticks = view.IsChecked(IDC_SHOW_LABEL);
    options.joined = view.IsChecked(IDC_CONNECT_POINTS);
    options.cursorA = view.SliderPosition(IDC_CURSOR_A);
    options.cursorB = view.SliderPosition(IDC_CURSOR_B);
    options.logarithmic = logarithmic;
    options.range = range;
    tavrin::Canvas canvas(view.graphSize.width, view.graphSize.height);
    tavrin::RenderGraph(canvas, tavrin::Spectrum, options);
    return canvas;
  }
  // The same as the view holds a picture.
  std::vector<tavrin::Color> ExpectedPixels(bool logarithmic = false, const tavrin::ChannelRange& range = {}) const {
    const tavrin::Canvas canvas = ExpectedCanvas(logarithmic, range);
    const tavrin::Color* pixels = canvas.Pixels();
    return {pixels, pixels + static_cast<std::size_t>(canvas.Width()) * static_cast<std::size_t>(canvas.Height())};
  }

  RecordingView view;
  tavrin::MainDialog dialog{view};
  bool initialised = false;
};
