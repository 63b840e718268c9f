# Every source file of the programs, named once, for the native and the web build alike.
# A new file goes into one of these lists by hand: nothing is picked up by a pattern.

# The program without any backend: drawing core, model, screens, run, app.
set(TEMPORA_CORE_SOURCES
  src/platform/canvas_scaler.cpp
  src/platform/changed_rects.cpp
  src/platform/picture_scaler.cpp
  src/platform/font.cpp
  src/platform/graphics.cpp
  src/platform/keyboard.cpp
  src/platform/platform_state.cpp
  src/platform/us_keys.cpp
  src/model/scheduler_model.cpp
  src/screen/dialog_panel.cpp
  src/screen/screen_state.cpp
  src/dialogs/digit_field.cpp
  src/dialogs/table_editors.cpp
  src/displays/help_pages.cpp
  src/displays/state_displays.cpp
  src/run/process_bodies.cpp
  src/run/quantum_step.cpp
  src/run/run_loop.cpp
  src/run/run_screen.cpp
  src/app/command_executor.cpp
  src/app/lesson.cpp
  src/app/menus.cpp
  src/app/program.cpp
  src/app/program_state.cpp)

# The backends. The headless one goes with the core (tests, script driver); the page's
# key translation is a pure function, tested natively too.
set(TEMPORA_HEADLESS_SOURCES src/platform/headless/headless_backend.cpp)
set(TEMPORA_WEB_KEY_SOURCES src/platform/web/web_keys.cpp)
set(TEMPORA_WEB_BACKEND_SOURCES src/platform/web/web_backend.cpp)
set(TEMPORA_SDL_SOURCES src/platform/sdl/sdl_backend.cpp src/platform/sdl/sdl_keys.cpp)
set(TEMPORA_SDL_X11_SOURCES src/platform/sdl/sdl_x11.cpp)

# Around the program, shared by every main: the command line, lessons and the schedule
# chart (the page draws it too).
set(TEMPORA_LESSON_SOURCES tools/command_line.cpp tools/lesson.cpp tools/schedule_chart.cpp)

# What the window writes for its user: its own PNG encoder, files under new names.
set(TEMPORA_WINDOW_FILES_SOURCES tools/rgb_png.cpp tools/user_files.cpp)

# The script driver: runs the program headless from a key script (shots, state, trace).
set(TEMPORA_SCRIPT_DRIVER_SOURCES
  tools/script_driver.cpp
  tools/script_language.cpp
  tools/state_json.cpp
  tools/png_writer.cpp
  tools/output_file.cpp
  tools/gif_writer.cpp
  tools/worksheet.cpp)

# The mains.
set(TEMPORA_WINDOW_MAIN apps/tempora.cpp)
set(TEMPORA_SCRIPT_MAIN apps/tempora_script.cpp)
set(TEMPORA_WEB_MAIN apps/tempora_web.cpp)
set(TEMPORA_ICON_MAIN apps/make_icon.cpp)
