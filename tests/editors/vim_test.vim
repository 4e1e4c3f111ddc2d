" Runs in the real Vim, headless, with the repository's editors/vim on the runtime
" path:
"   vim -Nu NONE -i NONE -es --cmd "let g:editors = 'DIR' | let g:cases = 'DIR'" -S THIS
" It checks the file types detected, the syntax group of every word of a track and
" an instrument source, and the quickfix entries the compiler plugin makes of bvxc's
" records. Failures go to standard error and end Vim with a nonzero status.

let s:scratch = tempname()
call mkdir(s:scratch . '/examples', 'p')
execute 'cd' fnameescape(s:scratch)
let &runtimepath = g:editors . '/vim,' . &runtimepath
filetype on
syntax on

" The file type of a new file NAME holding LINES, as Vim detects it on reading it.
function s:detected(name, lines) abort
  call writefile(a:lines, a:name)
  execute 'edit!' fnameescape(a:name)
  let type = &filetype
  bwipeout!
  return type
endfunction

function s:check_detection() abort
  " Only the first line counts: every file's second line would say tracks.
  for [name, first, expected] in [
        \ ['tune.txt', '; bvxc tracks', 'bvxctrack'],
        \ ['fx.txt', '; bvxc instruments', 'bvxcinst'],
        \ ['spaced.txt', ';bvxc tracks, the melody', 'bvxctrack'],
        \ ['song.bvt', 'melody 8', 'bvxctrack'],
        \ ['lead.bvi', 'lead', 'bvxcinst'],
        \ ['notes.txt', 'shopping list', 'text'],
        \ ['late.txt', '', 'text'],
        \ ]
    call assert_equal(expected, s:detected(name, [first, '; bvxc tracks']),
          \ name . ' begins ' . string(first))
  endfor
endfunction

" Each row: a source line and the syntax group of each of its words, in order ('' for
" none). Every character of a word must show the word's group.
let s:track_rows = [
      \ ['; bvxc tracks', ['bvxcTrackComment', 'bvxcTrackComment', 'bvxcTrackComment']],
      \ ['song 5', ['bvxcTrackLabel', 'bvxcTrackNumber']],
      \ ['{', ['bvxcTrackBrace']],
      \ ['using lead', ['bvxcTrackCommand', '']],
      \ ['c.5 12', ['bvxcTrackNote', 'bvxcTrackNumber']],
      \ ['e.5 12', ['bvxcTrackNote', 'bvxcTrackNumber']],
      \ ['b.4 300', ['bvxcTrackNote', 'bvxcTrackNumber']],
      \ ['  a.4,20', ['bvxcTrackNote', 'bvxcTrackNumber']],
      \ ['cs4 6', ['bvxcTrackNote', 'bvxcTrackNumber']],
      \ ['eb3 6', ['bvxcTrackNote', 'bvxcTrackNumber']],
      \ ['g.2 6', ['bvxcTrackNote', 'bvxcTrackNumber']],
      \ ['cb4 6', ['bvxcTrackNote', 'bvxcTrackNumber']],
      \ ['bs3 6', ['bvxcTrackNote', 'bvxcTrackNumber']],
      \ ['a.-1 6', ['bvxcTrackNote', 'bvxcTrackNumber']],
      \ ['a.+4 6', ['bvxcTrackNote', 'bvxcTrackNumber']],
      \ ['c.10 6', ['bvxcTrackNote', 'bvxcTrackNumber']],
      \ ['bb0 1 ; lowest', ['bvxcTrackNote', 'bvxcTrackNumber', 'bvxcTrackComment', 'bvxcTrackComment']],
      \ ['rest 5', ['bvxcTrackCommand', 'bvxcTrackNumber']],
      \ ['r 5', ['bvxcTrackCommand', 'bvxcTrackNumber']],
      \ ['c tail', ['bvxcTrackCommand', '']],
      \ ['b', ['bvxcTrackCommand']],
      \ ['e', ['bvxcTrackCommand']],
      \ ['pitch -0.16', ['bvxcTrackCommand', 'bvxcTrackNumber']],
      \ ['sfx 12, $0100', ['bvxcTrackCommand', 'bvxcTrackNumber', 'bvxcTrackNumber']],
      \ ['end', ['bvxcTrackCommand']],
      \ ['}', ['bvxcTrackBrace']],
      \ ['tail', ['bvxcTrackLabel']],
      \ ]

let s:instrument_rows = [
      \ ['; bvxc instruments', ['bvxcInstComment', 'bvxcInstComment', 'bvxcInstComment']],
      \ ['laser 200', ['', 'bvxcInstNumber']],
      \ ['waveform 2, 0', ['bvxcInstCommand', 'bvxcInstNumber', 'bvxcInstNumber']],
      \ ['v 15, 0.128 ; soft', ['bvxcInstCommand', 'bvxcInstNumber', 'bvxcInstNumber', 'bvxcInstComment', 'bvxcInstComment']],
      \ ['{', ['bvxcInstBrace']],
      \ ['f $0400, -8.0', ['bvxcInstCommand', 'bvxcInstNumber', 'bvxcInstNumber']],
      \ ['e.5', ['']],
      \ ['end;x', ['']],
      \ ['end', ['bvxcInstCommand']],
      \ ['}', ['bvxcInstBrace']],
      \ ]

function s:check_syntax(name, rows, filetype) abort
  call writefile(map(copy(a:rows), 'v:val[0]'), a:name)
  execute 'edit!' fnameescape(a:name)
  call assert_equal(a:filetype, &filetype, a:name)
  for lnum in range(1, len(a:rows))
    let [text, groups] = a:rows[lnum - 1]
    let shown = []
    let start = match(text, '[^ \t,]')
    while start >= 0
      let end = match(text, '[ \t,]\|$', start)
      let word = map(range(start + 1, end), "synIDattr(synID(lnum, v:val, 1), 'name')")
      call add(shown, len(uniq(copy(word))) == 1 ? word[0] : string(word))
      let start = match(text, '[^ \t,]', end)
    endwhile
    call assert_equal(groups, shown, a:name . ':' . lnum . ': ' . text)
  endfor
  bwipeout!
endfunction

" The quickfix entries of RECORDS as the compiler plugin reads them, as :make would:
" from a file, with the plugin's errorformat local to the buffer.
function s:entries(records) abort
  call writefile(a:records, 'records')
  enew!
  compiler bvxc
  cgetfile records
  return map(getqflist(), "[bufname(v:val.bufnr), v:val.lnum, v:val.col, v:val.type, v:val.text, v:val.valid]")
endfunction

function s:check_errorformat() abort
  call writefile([], 'examples/melody.txt')
  " make -C examples: the names that follow are the folder's.
  let dir = getcwd() . '/examples'
  let enter = 'make: Entering directory ''' . dir . ''''
  let leave = 'make: Leaving directory ''' . dir . ''''
  let rows = [
        \ ['melody.txt:11:6: error: Unable to resolve label ''hok'' (did you mean ''hook''?)',
        \  ['melody.txt', 11, 6, 'e', 'Unable to resolve label ''hok'' (did you mean ''hook''?)', 1]],
        \ ['fx.txt:4: warning: Loop count ''256'' does not fit in a byte: 0 is kept [-Wtruncation]',
        \  ['fx.txt', 4, 0, 'w', 'Loop count ''256'' does not fit in a byte: 0 is kept [-Wtruncation]', 1]],
        \ ['trk.txt:2:1: note: the block opens here',
        \  ['trk.txt', 2, 1, 'n', 'the block opens here', 1]],
        \ ['fx.txt: error: can''t open the source file: No such file or directory',
        \  ['fx.txt', 0, 0, 'e', 'can''t open the source file: No such file or directory', 1]],
        \ ['bvxc: error: Invalid Base Address',
        \  ['', 0, 0, 'e', 'Invalid Base Address', 1]],
        \ ['bvxc: warning: Output of 17 bytes at $FFFE runs past $FFFF and wraps to $0000 [-Wwrap]',
        \  ['', 0, 0, 'w', 'Output of 17 bytes at $FFFE runs past $FFFF and wraps to $0000 [-Wwrap]', 1]],
        \ ['bvxc.txt:3:1: error: Invalid command ''x: error: y''',
        \  ['bvxc.txt', 3, 1, 'e', 'Invalid command ''x: error: y''', 1]],
        \ ['Sound Effects Mode...', ['', 0, 0, '', 'Sound Effects Mode...', 0]],
        \ [enter, ['', 0, 0, '', enter, 0]],
        \ ['melody.txt:3:1: error: Invalid command ''x''',
        \  [dir . '/melody.txt', 3, 1, 'e', 'Invalid command ''x''', 1]],
        \ [leave, ['', 0, 0, '', leave, 0]],
        \ ]
  let entries = s:entries(map(copy(rows), 'v:val[0]'))
  call assert_equal(len(rows), len(entries), 'one entry per line')
  for i in range(min([len(rows), len(entries)]))
    let [record, expected] = rows[i]
    let entry = entries[i]
    if expected[0] =~# '^/'
      let entry[0] = fnamemodify(entry[0], ':p')
    endif
    call assert_equal(expected, entry, record)
  endfor
endfunction

" Every record of the golden cases that run with --messages=gnu, and of the warnings'
" gnu runs, is one valid entry of its kind, which gives the record back.
function s:check_golden_records() abort
  let records = []
  for args in glob(g:cases . '/bvxc/*/args', 0, 1)
    let words = readfile(args)
    let gnu = index(words, '--messages=gnu') >= 0
    let at = index(words, '--messages')
    if gnu || (at >= 0 && get(words, at + 1, '') ==# 'gnu')
      let stderr = fnamemodify(args, ':h') . '/stderr'
      call extend(records, filereadable(stderr) ? readfile(stderr) : [])
    endif
  endfor
  " Each warning's folder, whose gnu run has -Wall --messages=gnu.
  for stderr in glob(g:cases . '/../warnings/*/stderr-gnu', 0, 1)
    call extend(records, readfile(stderr))
  endfor
  call assert_true(len(records) > 0, 'no gnu records in the golden cases')
  let names = {'e': 'error', 'w': 'warning', 'n': 'note'}
  let entries = s:entries(records)
  for i in range(len(records))
    let [file, lnum, col, type, text, valid] = entries[i]
    let place = (file ==# '' ? 'bvxc' : file) . (lnum ? ':' . lnum : '') . (col ? ':' . col : '')
    call assert_equal(records[i], place . ': ' . get(names, type, '?') . ': ' . text)
    call assert_equal(1, valid, records[i])
  endfor
endfunction

" A Vim error shows no message in silent Ex mode: it is kept with the failures.
try
  call s:check_detection()
  call s:check_syntax('tune.bvt', s:track_rows, 'bvxctrack')
  call s:check_syntax('fx.bvi', s:instrument_rows, 'bvxcinst')
  call s:check_errorformat()
  call s:check_golden_records()
catch
  call add(v:errors, v:throwpoint . ': ' . v:exception)
endtry

cd /
call delete(s:scratch, 'rf')
if empty(v:errors)
  qall!
endif
call writefile(v:errors, '/dev/stderr', 'a')
cquit!
