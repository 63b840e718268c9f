# Every source file of the programs, named once, for the native and the web build alike,
# one list per room (a folder of src/, one library each, CMakeLists.txt). A new file goes
# into its room's list by hand: nothing is picked up by a pattern.

# The platform's core: the framebuffer and its drawing, the font, keys, poll and delay; and
# the picture as a screen shows it (picture/).
set(TEMPORA_PLATFORM_SOURCES
  src/platform/font.cpp
  src/platform/graphics.cpp
  src/platform/keyboard.cpp
  src/platform/platform_state.cpp
  src/platform/us_keys.cpp
  src/platform/picture/canvas_scaler.cpp
  src/platform/picture/changed_rects.cpp
  src/platform/picture/picture_fit.cpp)

# The backends, one library each. The page's key translation is a pure function, tested
# natively too.
set(TEMPORA_HEADLESS_SOURCES src/platform/headless/headless_backend.cpp)
set(TEMPORA_WEB_KEY_SOURCES src/platform/web/web_keys.cpp)
set(TEMPORA_WEB_BACKEND_SOURCES src/platform/web/web_backend.cpp)
set(TEMPORA_SDL_SOURCES src/platform/sdl/sdl_backend.cpp src/platform/sdl/sdl_keys.cpp
  src/platform/sdl/sdl_message_box.cpp)
set(TEMPORA_SDL_X11_SOURCES src/platform/sdl/sdl_x11.cpp)

# Text: printable text, the reading of a speed, the command line of every main.
set(TEMPORA_TEXT_SOURCES src/text/printable.cpp src/text/command_line.cpp)

# Files: written whole, the user's folders, PNG pictures (on zlib).
set(TEMPORA_FILES_SOURCES
  src/files/output_file.cpp
  src/files/png_writer.cpp
  src/files/user_files.cpp)

# The program: model, screens, run, app.
set(TEMPORA_MODEL_SOURCES src/model/scheduler_model.cpp)
set(TEMPORA_SCREEN_SOURCES src/screen/dialog_panel.cpp src/screen/screen_state.cpp)
set(TEMPORA_DIALOGS_SOURCES src/dialogs/digit_field.cpp src/dialogs/table_editors.cpp)
set(TEMPORA_DISPLAYS_SOURCES src/displays/help_pages.cpp src/displays/state_displays.cpp)
set(TEMPORA_RUN_SOURCES
  src/run/process_bodies.cpp
  src/run/quantum_step.cpp
  src/run/run_loop.cpp
  src/run/run_screen.cpp
  src/run/run_state.cpp)

# Lessons: the type, reading and writing the text, applying it.
set(TEMPORA_LESSON_SOURCES
  src/lesson/apply_lesson.cpp
  src/lesson/lesson_header.cpp
  src/lesson/lesson_text.cpp)

# The schedule of a Run: its quanta as records, the forecast, the explanations, the chart
# and the summary.
set(TEMPORA_SCHEDULE_SOURCES
  src/schedule/comparison.cpp
  src/schedule/explanation.cpp
  src/schedule/forecast.cpp
  src/schedule/run_records.cpp
  src/schedule/schedule_chart.cpp)

# What is made of a Run for others: the handouts' one layout and its SVG (in the page too);
# natively also the handouts as PDF (cairo) and recordings (giflib).
set(TEMPORA_EXPORT_SOURCES src/export/handout_layout.cpp src/export/handout_svg.cpp)
set(TEMPORA_EXPORT_NATIVE_SOURCES src/export/gif_writer.cpp src/export/handout_pdf.cpp)

set(TEMPORA_APP_SOURCES
  src/app/command_executor.cpp
  src/app/menus.cpp
  src/app/program.cpp
  src/app/program_state.cpp
  src/app/run_steps.cpp)

# The script driver: runs the program headless from a key script.
set(TEMPORA_SCRIPT_SOURCES
  src/script/script_driver.cpp
  src/script/script_language.cpp
  src/script/state_json.cpp
  src/script/trace.cpp
  src/script/variants.cpp)

# The mains, one folder each.
set(TEMPORA_WINDOW_MAIN apps/tempora/main.cpp)
set(TEMPORA_SCRIPT_MAIN apps/tempora-script/main.cpp)
set(TEMPORA_WEB_MAIN apps/tempora-web/main.cpp apps/tempora-web/page_events.cpp)
set(TEMPORA_ICON_MAIN apps/tempora-make-icon/main.cpp)
